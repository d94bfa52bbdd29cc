// Exports that bring the bridge up and let the renderer side go.
#include "TarnCef.h"
#include "bridge/BridgeStartup.h"
#include "scene/exports/ExportCall.h"

extern "C" {

TarnCefBool TarnCef_init(const char* rootFolder, const char* hostAppName) noexcept {
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    if (!rootFolder) return TarnCefBool{0};
    return TarnCef::cBool(TarnCef::initBridge(rootFolder, hostAppName ? hostAppName : ""));
  });
}

void TarnCef_shutdown(void) noexcept {
  TarnCef::exportCall(__func__, [&] { TarnCef::shutdownBridge(); });
}

}  // extern "C"

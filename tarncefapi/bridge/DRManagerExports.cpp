// Exports of the distributed-rendering manager for the renderer set-up of the host.
#include "TarnCef.h"
#include "bridge/DRManager.h"
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

extern "C" {

int32_t TarnCef_drManagerGetMode(void) noexcept {
  return TarnCef::exportCall(__func__, int32_t{0},
                             [&] { return int32_t{TarnCef::drManager().getModeInMemory()}; });
}

// Answers 1 only when the manager delivers its hosts. They are gathered in a local string first,
// so a handle that is not live or a manager that declines gives 0 and leaves the text of out as it
// was.
TarnCefBool TarnCef_drManagerGetEnabledHosts(TarnCefString out) noexcept {
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    if (!TarnCef::liveHandle(out)) return TarnCefBool{0};
    std::string hosts;
    if (!TarnCef::drManager().getEnabledHosts(hosts)) return TarnCefBool{0};
    out->text = hosts;
    return TarnCefBool{1};
  });
}

}  // extern "C"

// Exports of the floating-window keeper: the host's main window and the windows kept above it.
#include "TarnCef.h"
#include "bridge/FloatingWindowKeeper.h"
#include "scene/exports/ExportCall.h"

extern "C" {

void TarnCef_setParentWindow(void* window) noexcept {
  TarnCef::exportCall(__func__, [&] {
    TarnCef::FloatingWindowKeeper::instance().setHostWindow(static_cast<plat::HWND>(window));
  });
}

intptr_t TarnCef_reparentWindow(void* window) noexcept {
  return TarnCef::exportCall(__func__, intptr_t{0}, [&] {
    return intptr_t(
        TarnCef::FloatingWindowKeeper::instance().addWindow(static_cast<plat::HWND>(window)));
  });
}

}  // extern "C"

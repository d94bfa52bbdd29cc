#include "ui/gui/WaitOnTestHold.h"

#include <optional>
#include <string>

#include <wx/utils.h>

#include "plat/Env.h"
#include "plat/FileOps.h"
#include "ui/gui/WxGUI.h"

namespace {

// How long one round of the hold sleeps between two looks at the file.
constexpr unsigned long kHoldPollMs = 10;

}  // namespace

void waitOnTestHold([[maybe_unused]] WxGUI& gui) {
#ifndef NDEBUG
  static bool used = false;
  if (used) return;
  used = true;
  const std::optional<std::string> hold = plat::getEnv("TARN_GUI_TEST_HOLD");
  if (!hold || hold->empty() || !plat::exists(*hold)) return;
  const std::string held = *hold + ".held";
  if (!plat::renameFile(*hold, held)) return;
  while (plat::exists(held)) {
    gui.pumpEvents();
    wxMilliSleep(kHoldPollMs);
  }
#endif
}

// The broadcast of a changed system setting to every top-level window (WM_SETTINGCHANGE), as
// programs send it after they changed the machine's environment. Here no window listens: each
// broadcast appends one line to "broadcast.log" in the machine root, so a test can count them.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Appends "WM_SETTINGCHANGE" TAB area LF to $PLAT_ROOT/broadcast.log (created when missing).
// True when the line was written.
bool broadcastSettingChange(std::string_view area);

// Host path of the broadcast log of the current machine root.
std::string broadcastLogPath();

}  // namespace plat

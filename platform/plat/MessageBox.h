// Message boxes of the program entry, shown before any front end exists.
#pragma once

#include <string_view>

namespace plat {

// Buttons and icons, with the Windows values.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the message and returns the button chosen. There is no window system behind the platform
// layer, so the message goes to standard error as "<caption>: <text>" and the box is answered with
// its first button (OK or Yes), as a user pressing Enter would.
int messageBox(std::string_view text, std::string_view caption, unsigned style);

}  // namespace plat

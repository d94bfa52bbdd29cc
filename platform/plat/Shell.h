// Opening documents and URLs with the desktop's default program.
#pragma once

#include <string_view>

namespace plat {

// Opens a document or URL: starts the program named by PLAT_SHELL_OPEN, or "xdg-open", with the
// text as its one argument (no shell). A Windows path (drive letter or UNC) is given as its host
// path; a text that begins with "-" is given as "./" and the text, so that no opener reads it as
// an option. Returns whether the program was started; it is not waited for.
bool shellOpen(std::string_view documentOrUrl);

}  // namespace plat

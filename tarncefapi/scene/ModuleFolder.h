// The folder of the library's own file, and the folder part of a path.
#pragma once

#include <string>
#include <string_view>

namespace TarnCef {

// The folder of the file that holds this code (the library, or the program it is linked into),
// without a trailing separator; found once, as the library loads.
std::string moduleFolder();

// The drive ("X:") and folder parts of a path, the file name dropped, without one trailing "/" or
// "\": "C:\a\b\f.json" gives "C:\a\b", "C:" gives "C:", a bare file name the empty text.
std::string directoryOfPath(std::string_view path);

}  // namespace TarnCef

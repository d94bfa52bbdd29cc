// Opening files by Windows path with the Windows C runtime's modes.
#pragma once

#include <cstdio>
#include <string_view>

namespace plat {

// Opens a file like the Windows runtime's fopen. The mode is "r", "w" or "a", optionally with "+",
// and "b" (binary) or "t" (text, the default); an "x" asks for exclusive creation and anything
// after a ',' (such as ",ccs=UTF-8") is ignored. In text mode every LF written reaches the file as
// CR LF and every CR LF read comes back as LF (a lone CR stays); fseek and ftell count bytes of the
// file, and ftell is exact right after a seek or flush. Binary modes pass bytes unchanged. Returns
// null with lastError (and errno) set on failure. The stream is not inherited by children.
FILE* openFile(std::string_view windowsPath, const char* mode);

}  // namespace plat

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
// Writes count against a simulated full disk (DiskSpace.h) when one is set at the open.
FILE* openFile(std::string_view windowsPath, const char* mode);

// The file descriptor under a stream of openFile (also of a translating text-mode stream, for
// which fileno answers -1), or fileno of any other stream; -1 for null or an unknown stream.
int streamDescriptor(FILE* stream);

}  // namespace plat

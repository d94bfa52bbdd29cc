// Dynamic libraries.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Loads a shared library. A name ending in ".dll" (any case) stands for the file with ".so" in its
// place; a path with a drive letter or a UNC path is mapped into the machine root, other paths are
// used as given (a bare name is searched the system's way). Null with lastError
// ERROR_MOD_NOT_FOUND on failure; libraryErrorText() then says why.
void* loadLibrary(std::string_view path);

// Address of an exported symbol, or null with lastError ERROR_PROC_NOT_FOUND.
void* getSymbol(void* lib, const char* name);

// Releases a library loaded by loadLibrary (null is ignored).
void freeLibrary(void* lib);

// The loader's message for the calling thread's last failed loadLibrary or getSymbol.
std::string libraryErrorText();

// Host folder of the file of the module (program or shared library) that contains an address,
// "" when no module does.
std::string moduleFolderOf(const void* addressInModule);

}  // namespace plat

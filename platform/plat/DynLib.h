// Dynamic libraries.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Loads a shared library. A name ending in ".dll" (any case) stands for the file with ".so" in its
// place; a path with a drive letter or a UNC path is mapped into the machine root, other paths are
// used as given. A bare name (no separator) is looked for first in the library folder of
// setDllDirectory, when one is set, then searched the system's way. Null with lastError
// ERROR_MOD_NOT_FOUND on failure; libraryErrorText() then says why.
void* loadLibrary(std::string_view path);

// The process's library folder (SetDllDirectory): the folder loadLibrary looks in first for a bare
// name. An empty text removes it, so that bare names are searched the system's way only. A folder
// is kept as given (Windows or host form) and mapped when it is used.
void setDllDirectory(std::string_view folder);
// The folder last given to setDllDirectory, "" when none is set.
std::string dllDirectory();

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

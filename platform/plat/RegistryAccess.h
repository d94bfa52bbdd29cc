// Keys that answer ERROR_ACCESS_DENIED, so that tests can reach the failure branches of their
// callers.
//
// The file "access-denied.txt" in the registry folder (RegistryStore.h) lists one key path a
// line, with its root's long or short name ("HKEY_LOCAL_MACHINE\SOFTWARE\Locked", "HKLM\..."). A
// listed key and every key below it can be neither opened nor created nor deleted; a line that
// starts with "write " denies only the rights that change the key (set or delete values, create
// subkeys, delete). Empty lines and lines starting with ';' are ignored. The file is read again
// whenever it changes.
#pragma once

#include "plat/RegistryPath.h"

#include <string>
#include <vector>

namespace plat {

// Writes the list of the current machine root (replacing it; an empty list removes the file).
bool setRegistryDeniedKeys(const std::vector<std::string>& lines);

// True when the list of a machine root (host path) denies a key: for writing when `write` is set,
// else for reading (the names are compared by the registry's case rule).
bool registryAccessDenied(const std::string& machineRoot, RegistryRoot root,
                          const std::vector<std::string>& path, bool write);

}  // namespace plat

// Deleting one registry key below another, for the undo of REGKEY records.
#pragma once

// Opens root\keyPath (separators unified; empty: the root itself) for writing and deletes its
// subkey, which must have no subkeys of its own: 0 or the Windows error; -1 for a null argument or
// an unknown root name.
int deleteRegistrySubkey(const char* rootName, const char* keyPath, const char* subkey);

// Undoing a REGVAL record: deleting a registry value the installation set.
#pragma once

// Opens root\keyPath (separators unified to backslashes) for writing and deletes the value: 0 or
// the Windows error; -1 for a null argument or a root name registryRootByName does not know.
int deleteRegistryValue(const char* rootName, const char* keyPath, const char* valueName);

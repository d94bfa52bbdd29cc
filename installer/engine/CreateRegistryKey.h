// Creating a registry key below an existing one.
#pragma once

// Opens root\parentPath for creating subkeys and creates (or opens) the key newKey below it. 0; the
// Windows error of opening the parent or of creating the key; -1 for a null argument or an unknown
// root.
int createRegistryKey(const char* rootName, const char* parentPath, const char* newKey);

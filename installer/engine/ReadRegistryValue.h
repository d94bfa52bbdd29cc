// Reading registry values into text for variables.
//
// Roots are named as registryRootByName reads them; key paths take "/" or "\" and doubled
// separators; keys are opened for reading in the native view, or in the 32-bit view when view32 is
// set. A value is queried into a buffer of twice the destination's size in bytes and turned into
// text by convertRegistryValue, so a value whose data does not fit that buffer fails
// (ERROR_MORE_DATA).
#pragma once

// The value of root\keyPath into dest (size bytes). 0; the Windows error of opening the key or
// querying the value; -1 for an unknown root or a value that cannot be converted.
int readRegistryValue(const char* rootName, const char* keyPath, const char* valueName, char* dest,
                      int size, bool view32);

// The value under the first key matching a key path with wildcards that holds a convertible value
// of that name. A preferred key path, when given and not empty, is tried first (in the native
// view). The matches are tried in the order expandRegistryWildcards gives them. 0 on success; -1
// for a null root, key path or value name or an unknown root; otherwise the last failure
// (ERROR_FILE_NOT_FOUND when no key matched).
int readRegistryValueWildcard(const char* rootName, const char* keyPath, const char* valueName,
                              char* dest, int size, const char* preferredKey, char wildcard,
                              bool view32);

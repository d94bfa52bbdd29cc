// Creating a registry key level by level, counting the levels that were new, so that the
// uninstallation can remove exactly those (a REGKEY record).
#pragma once

// Creates root\keyPath ("/" or "\" separators) one level at a time. Returns the number of levels
// that did not exist before; 0 when the key already existed, for an unknown root or on any failure
// (the levels this call created are then removed again, deepest first).
int createRegistryKeyLevels(const char* rootName, const char* keyPath);
// The number of levels of root\keyPath that do not exist now (those createRegistryKeyLevels would
// create); 0 for an unknown root.
int missingRegistryKeyLevels(const char* rootName, const char* keyPath);

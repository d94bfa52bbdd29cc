// Setting a registry value from the texts of a script's AddValue entry.
#pragma once

// Sets the value valueName of root\keyPath ("/" or "\" separators) from a data text by type:
// "REG_SZ" (also a null type) the text itself; "REG_DWORD" the text read as a hexadecimal number
// ("10" stores 16); "REG_BINARY" pairs of hexadecimal digits, one byte each (an odd last digit is
// ignored); any other type text an empty REG_SZ value. The key is created when it is missing, and
// *levelsCreated receives the number of its levels that were new (0 when it existed). 0 on
// success, the Windows error of opening the key or setting the value, or -1 for a null argument or
// an unknown root.
int setRegistryValue(const char* rootName, const char* keyPath, const char* type,
                     const char* valueName, const char* data, int* levelsCreated);

// Reading an installed product's UninstallString.
#pragma once

#include <string>

// The REG_SZ value UninstallString of the product's uninstall key (view32: bit 0 chooses the 32-bit
// view) into dest as UTF-8, cut to size - 1 bytes. False for null arguments, a missing key or
// value, or a value of another type.
bool readUninstallString(const char* name, char* dest, int size, int view32);
// Any REG_SZ value of the product's uninstall key, whole, into *out: false as above.
bool readUninstallValue(const char* name, const char16_t* valueName, std::string* out, int view32);

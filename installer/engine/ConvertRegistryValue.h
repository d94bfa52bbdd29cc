// A registry value's data as the text a variable holds.
#pragma once

#include <cstdint>

// Writes the text of value data into dest (size bytes, NUL included):
//   REG_SZ         the string as UTF-8 (cut on a character boundary);
//   REG_EXPAND_SZ  the string with its %NAME% references expanded, as UTF-8; the expansion must fit
//                  size UTF-16 units, else the conversion fails;
//   REG_BINARY     two lower-case hexadecimal digits a byte; fails when they do not fit;
//   REG_DWORD      the number in upper-case hexadecimal without prefix ("FF").
// String data end at their first NUL or at dataSize, whichever comes first. 0, or -1: for another
// type (dest untouched), for a failed expansion or a binary text that does not fit (dest emptied),
// and for a null dest, size < 1, null data or dataSize < 1 (dest untouched).
int convertRegistryValue(char* dest, int size, const char16_t* data, int dataSize, uint32_t type);

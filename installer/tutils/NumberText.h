// Numbers as text and text as numbers. Parsing is strict: a value is accepted only when the whole
// text is the number. Results are 32-bit where the type says int or unsigned, whatever `long` is.
#pragma once

#include <cstdint>

namespace TUtils {

// The value in radix 2 to 16 (digits 0-9A-F) into a buffer of `size` bytes (at least 1),
// terminated. A minus sign only in radix 10; other radices write the digits of the magnitude. A
// radix outside 2..16 writes the empty text. A buffer that is too small keeps the least significant
// digits (the sign is lost first). Returns the buffer.
char* intToText(int value, char* buffer, int radix, int size);
char* uintToText(unsigned value, char* buffer, int radix, int size);
char* intToText64(int64_t value, char* buffer, int radix, int size);
char* uintToText64(uint64_t value, char* buffer, int radix, int size);

// Optional white space, an optional '-' and after it an optional '+' (which cancels the '-'), then
// decimal digits to the end. Anything else, or a null text, gives 0. No overflow detection.
int parseDecimal(const char* text);
int64_t parseDecimal64(const char* text);

// The whole text as a decimal 32-bit int, starting with a digit, '-' or '+'. False (out unchanged)
// for anything else or a value out of range.
bool parseInt(int* out, const char* text);
// The whole text as an unsigned 32-bit number in the radix (0: C prefixes 0x and 0; 2..36). For
// radix 10 or lower the first byte must be a digit. False (out unchanged) otherwise or when out of
// range.
bool parseUnsigned(unsigned* out, const char* text, int radix);
// The text as a float (classic locale), stored in out at once; true when the whole text was the
// number without a range error. The first byte must be a digit, '-' or '+'.
bool parseFloat(float* out, const char* text);
// As parseFloat, true when the number ends exactly after n bytes, or before n bytes at the end of
// the text.
bool parseFloatPrefix(float* out, const char* text, int n);

}  // namespace TUtils

// Decimal texts of 64-bit numbers.
#pragma once

#include <cstdint>

namespace TUtils {

// Buffer sizes that hold every value: 20 digits, a sign and a terminator; with group separators,
// six commas more.
const int kInt64TextSize = 22;
const int kInt64GroupedTextSize = 28;

// Decimal digits, "-" in front of a negative value. Returns the buffer.
char* int64ToText(int64_t value, char* buffer);
char* uint64ToText(uint64_t value, char* buffer);
// Decimal digits with "," between groups of three counted from the right (-1234567 gives
// -1,234,567). Returns the buffer.
char* int64ToGroupedText(int64_t value, char* buffer);

}  // namespace TUtils

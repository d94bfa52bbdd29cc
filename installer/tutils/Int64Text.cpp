/*
 * Turns 64-bit integers into decimal text by splitting off the sign and writing the magnitude's
 * digits backwards, then reversing them into the caller's buffer, whose size is not checked.
 */
#include "tutils/Int64Text.h"

#include <cstring>

namespace TUtils {

namespace {

// Digits of the magnitude, least significant first, with a comma every three when grouped.
char* magnitudeText(uint64_t magnitude, bool negative, bool grouped, char* buffer) {
  char reversed[kInt64GroupedTextSize];
  int n = 0;
  int digits = 0;
  do {
    // The comma goes in before the 4th, 7th and later digits, so 1234567 builds up as "765,432,1"
    // and never gets a leading comma.
    if (grouped && digits > 0 && digits % 3 == 0) reversed[n++] = ',';
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  int w = 0;
  if (negative) buffer[w++] = '-';
  while (n > 0) buffer[w++] = reversed[--n];
  buffer[w] = '\0';
  return buffer;
}

// Negates in unsigned arithmetic, because the lowest int64_t has no positive counterpart and
// negating it as signed would overflow.
uint64_t magnitudeOf(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

char* int64ToText(int64_t value, char* buffer) {
  return magnitudeText(magnitudeOf(value), value < 0, false, buffer);
}

char* uint64ToText(uint64_t value, char* buffer) {
  return magnitudeText(value, false, false, buffer);
}

char* int64ToGroupedText(int64_t value, char* buffer) {
  return magnitudeText(magnitudeOf(value), value < 0, true, buffer);
}

}  // namespace TUtils

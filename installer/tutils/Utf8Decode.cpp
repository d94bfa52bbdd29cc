/*
 * Decodes one UTF-8 character by taking the length from its lead byte, gathering six bits from
 * each continuation byte and then checking the resulting value.
 */
#include "tutils/Utf8Decode.h"

namespace TUtils {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

int utf8Decode(const char* text, size_t length, unsigned* codePoint) {
  if (!text || length == 0) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  int n = 0;
  unsigned value = 0;
  unsigned smallest = 0;  // the least value that needs n bytes
  if (lead < 0x80) {
    if (codePoint) *codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    n = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;  // a continuation byte, or a lead of five or more bytes
  }
  // Checked before the loop, so that it reads only bytes the caller has given.
  if (length < static_cast<size_t>(n)) return 0;
  for (int i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!isContinuation(b)) return 0;
    // For C3 A9 the value goes from 3 to (3 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (b & 0x3Fu);
  }
  // C0 80 decodes to 0, below the 0x80 that needs two bytes, and is refused.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  if (codePoint) *codePoint = value;
  return n;
}

}  // namespace TUtils

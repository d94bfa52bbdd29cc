/*
 * Converts between bytes and their hexadecimal text, with bounds checked before encoding and
 * digits checked while decoding.
 */
#include "tutils/HexText.h"

#include "tutils/AsciiChars.h"

namespace TUtils {

int hexEncode(char* target, int targetSize, const unsigned char* bytes, int count) {
  static const char kDigits[] = "0123456789abcdef";
  if (!target || targetSize < 1 || !bytes || count < 0) return -1;
  // Needs 2 * count + 1 bytes; the wider type keeps the doubling from overflowing.
  if (static_cast<long long>(targetSize) <= 2LL * count) return -1;
  for (int i = 0; i < count; ++i) {
    target[2 * i] = kDigits[bytes[i] >> 4];
    target[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  target[2 * count] = '\0';
  return 0;
}

int hexDecode(unsigned char* target, int count, const char* text) {
  if (!target || !text) return -1;
  for (int i = 0; i < count; ++i) {
    char high = text[2 * i];
    // Shorter text is success, and the remaining target bytes stay untouched.
    if (high == '\0') return 0;
    char low = text[2 * i + 1];
    if (low == '\0') return -1;
    if (!isHexDigitChar(high) || !isHexDigitChar(low)) return -1;
    target[i] = static_cast<unsigned char>(hexDigitValue(high) * 16 + hexDigitValue(low));
  }
  return 0;
}

int hexDigitValue(char c) {
  int v = static_cast<unsigned char>(c);
  // 'a' is 97, plus 9 gives 106, modulo 16 is 10.
  if (v & 0x40) v += 9;
  return v % 16;
}

}  // namespace TUtils

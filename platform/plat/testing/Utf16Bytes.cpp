/*
 * Builds the bytes by shift and mask, so the host's own byte order plays no part: U+20AC becomes
 * AC 20, or 20 AC big-endian.
 */
#include "plat/testing/Utf16Bytes.h"

namespace plat {
namespace testing {

std::string utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace testing
}  // namespace plat

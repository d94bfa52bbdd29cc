/*
 * Splits a packed version number into bytes and prints them as dotted text.
 */
#include "pim/VersionText.h"

#include <cstdio>
#include <cstring>

namespace pim {

std::string versionText(uint32_t version) {
  unsigned char bytes[4];
  std::memcpy(bytes, &version, sizeof bytes);
  uint16_t major = 0;
  std::memcpy(&major, bytes + 2, sizeof major);
  char text[32];
  // On a little-endian machine 0x00070203 gives "7.02.03".
  std::snprintf(text, sizeof text, "%u.%02u.%02u", unsigned(major), unsigned(bytes[1]),
                unsigned(bytes[0]));
  return text;
}

}  // namespace pim

// Version numbers of the renderer SDK as text.
#pragma once

#include <cstdint>
#include <string>

namespace pim {

// The four bytes of the number in memory order (byte 0 the patch, byte 1 the minor version, bytes
// 2 and 3 a 16-bit major version) printed as "%u.%02u.%02u" (major, minor, patch).
std::string versionText(uint32_t version);

}  // namespace pim

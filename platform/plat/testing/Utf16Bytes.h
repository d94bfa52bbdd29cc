// Text as a Windows editor saves "Unicode" text, for tests of the readers of such files.
#pragma once

#include <string>

namespace plat {
namespace testing {

// The UTF-16 units after their byte-order mark (FF FE little-endian, FE FF big-endian).
std::string utf16Bytes(const std::u16string& text, bool bigEndian = false);

}  // namespace testing
}  // namespace plat

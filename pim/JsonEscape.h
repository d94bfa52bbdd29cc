// Texts inside hand-written JSON.
#pragma once

#include <string>
#include <string_view>

namespace pim {

// The bytes of a UTF-8 text with backspace, tab, line feed, form feed and carriage return written
// as \b \t \n \f \r, the double quote and the backslash preceded by a backslash, every other byte
// below 0x20 as \u and four lower-case hexadecimal digits; every byte from 0x20 up (0x7F and the
// bytes of multi-byte characters included) is copied unchanged. No quotes are added.
std::string jsonEscape(std::string_view text);

}  // namespace pim

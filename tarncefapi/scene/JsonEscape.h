// Texts inside hand-written JSON.
#pragma once

#include <string>
#include <string_view>

namespace TarnCef {

// The text escaped as the inside of a JSON string, byte by byte: backspace, tab, line feed, form
// feed and carriage return as \b \t \n \f \r, the double quote and the backslash preceded by a
// backslash, every other byte below 0x20 as \u00xx (lower-case hexadecimal); every byte from 0x20
// up (0x7F and the bytes of multi-byte characters included) unchanged. No quotes are added.
std::string jsonEscape(std::string_view text);

}  // namespace TarnCef

// UTF-8 <-> UTF-16 conversion at the places where Windows-form texts are made.
#pragma once

#include <string>
#include <string_view>

namespace TarnCef {

// UTF-8 to UTF-16. Text that is not well-formed UTF-8 is read as Windows-1252 (the ANSI code page)
// instead; empty text gives empty text. The text ends at its first NUL, as a C string does.
std::u16string utf8ToWide(std::string_view text);

// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD). The text ends at its first NUL.
std::string wideToUtf8(std::u16string_view text);

// The Unicode code point of one Windows-1252 byte (bytes the code page leaves undefined keep their
// value).
char32_t windows1252ToCodePoint(unsigned char byte);

}  // namespace TarnCef

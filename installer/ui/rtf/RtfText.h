// Character conversions of the RTF reader: Windows-1252 code points and byte runs of unknown
// encoding turned into UTF-8.
#pragma once

#include <string>

// The UTF-8 form of a Unicode code point; empty for surrogates and values beyond U+10FFFF.
std::string utf8FromCodePoint(unsigned codePoint);
// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
unsigned windows1252CodePoint(unsigned char byte);
// The bytes as UTF-8: every valid UTF-8 sequence stays as it is, every other byte is read as
// Windows-1252 (the undefined ones are dropped). A sequence in an overlong form, of a surrogate
// half or beyond U+10FFFF is no valid UTF-8: its bytes are read one by one as well, so that the
// result always converts (a UTF-8 text with such a sequence would convert to nothing).
std::string rtfBytesToUtf8(const std::string& bytes);

// Character conversions of the RTF reader: Windows-1252 code points and byte runs of unknown
// encoding turned into UTF-8, and the one rule for control characters.
#pragma once

#include <string>

// The UTF-8 form of a Unicode code point; empty for surrogates and values beyond U+10FFFF.
std::string utf8FromCodePoint(unsigned codePoint);
// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
unsigned windows1252CodePoint(unsigned char byte);
// True for the control characters that never reach the text, whatever their source (raw bytes,
// "\'hh", "\uN", UTF-8): every C0 control but TAB, DEL and the C1 controls. The reader's own line
// breaks (paragraph and line words) are no characters of the text and stay.
bool isDroppedControl(unsigned codePoint);
// The bytes as UTF-8: every valid UTF-8 character stays as it is (a C1 control is dropped), every
// other byte (also each byte of an overlong form, of an encoded surrogate and of a value beyond
// U+10FFFF) is read as Windows-1252 (the undefined ones are dropped). ASCII bytes pass unchanged.
std::string rtfBytesToUtf8(const std::string& bytes);

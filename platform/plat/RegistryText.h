// Text helpers of the registry: UTF-8 and UTF-16 conversion and the case rule of key and value
// names.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// UTF-16 for UTF-8 text. Invalid bytes become U+FFFD; the three-byte forms of lone surrogates
// (which utf8FromUtf16 writes for them) come back as those surrogates, so no UTF-16 text is lost.
std::u16string utf16FromUtf8(std::string_view utf8);

// UTF-8 for UTF-16 text; a lone surrogate is written in its three-byte form.
std::string utf8FromUtf16(std::u16string_view utf16);

// True when utf16FromUtf8 reads the whole text without replacing a byte by U+FFFD.
bool isRegistryUtf8(std::string_view utf8);

// UTF-8 for text in the Windows-1252 code page (the text of "REGEDIT4" files); bytes the code page
// leaves undefined stand for the code points of the same value, as Windows converts them.
std::string utf8FromWindows1252(std::string_view ansi);
// The UTF-16 unit of one Windows-1252 byte.
char16_t utf16FromWindows1252(unsigned char byte);

// The comparison form of a key or value name: UTF-16, each unit turned to upper case by the simple
// upper-case mapping of Unicode (RegistryUpperCase.h), as Windows compares names. Two names are the
// same name when their forms are equal, and subkeys are listed in the order of their forms
// (compared unit by unit).
std::u16string registryNameFold(std::string_view utf8Name);
std::u16string registryNameFold(std::u16string_view name);

// True when two names are the same name by the rule above.
bool registryNamesEqual(std::string_view a, std::string_view b);

// True when two texts are equal with the ASCII letters compared ignoring case (root names and
// environment variable names).
bool asciiEqualNoCase(std::string_view a, std::string_view b);

}  // namespace plat

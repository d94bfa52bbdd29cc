// Text in a named encoding turned into UTF-8: the encodings the machine's character conversion
// knows ("Shift_JIS", "EUC-JP", "KOI8-R", "ISO-8859-5", "windows-1251", "UTF-16LE"...; Linux: the C
// library's iconv, whose names compare ignoring case; Windows: the code pages that
// MultiByteToWideChar knows by the same names).
//
// The name is taken as given: callers pass only names of the form XML allows for an encoding
// (letters, digits, '.', '_' and '-'; plat never sees a path or an option in it).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// False when the machine knows no encoding of that name (an empty name among them); *utf8 is then
// untouched. Otherwise *utf8 holds the text: a byte that begins no valid sequence of the encoding,
// and each byte of a sequence cut short by the end, stands as U+FFFD, and decoding goes on at the
// byte after it, so that an invalid byte never takes the bytes after it with it.
bool decodeText(std::string_view encoding, std::string_view bytes, std::string* utf8);

}  // namespace plat

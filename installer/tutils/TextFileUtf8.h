// The bytes of a text file as UTF-8, by the byte-order mark its editor wrote.
//
// A Windows editor saves "Unicode" text as UTF-16 little-endian after FF FE (big-endian after FE
// FF), and many editors write UTF-8 after EF BB BF. A text so marked is given as UTF-8 without its
// mark; U+0000 is left out (the result holds no NUL), a last odd byte is dropped, and a lone
// surrogate is written in its three-byte form. A text without a mark is given as it stands: its
// bytes are read as before by whoever reads them (UTF-8, RTF, XML with its declaration).
#pragma once

#include <cstddef>
#include <string>

namespace TUtils {

std::string textFileUtf8(const char* bytes, size_t size);

// True when the bytes begin with one of the three marks above.
bool hasByteOrderMark(const char* bytes, size_t size);

}  // namespace TUtils

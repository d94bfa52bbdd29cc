// The bytes of an XML file as UTF-8 for the reader, by what the file says of its encoding.
//
// Other programs write the same document in several encodings: UTF-16 after its byte-order mark
// (a Windows editor's "Unicode"), UTF-8 after its mark, or a single-byte encoding named by the XML
// declaration (libxml2 and xmllint write encoding="ISO-8859-1" with its bytes as they are). The
// reader reads UTF-8; a file in another encoding is converted first, so that its names, values and
// texts reach the installer as the characters the writer meant:
//   - a byte-order mark: UTF-16 converted to UTF-8 (TextFileUtf8.h), a UTF-8 mark left out;
//   - a declaration naming ISO-8859-1 (also "latin1"): each byte is the code point of its value;
//   - a declaration naming a Windows code page ("windows-1251", "cp1252"...): the code page's
//     characters (plat/CodePage.h), a byte it leaves undefined U+FFFD.
// Every other file (UTF-8, ASCII, no declaration, an encoding not known here) is read as it stands.
#pragma once

#include <cstddef>
#include <string>

namespace TUtils {

// True when the bytes need converting; the UTF-8 text is then stored in *utf8.
bool xmlTextUtf8(const char* bytes, size_t size, std::string* utf8);

}  // namespace TUtils

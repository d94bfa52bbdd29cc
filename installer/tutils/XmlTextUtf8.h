// The bytes of an XML file as UTF-8 for the reader, by what the file says of its encoding.
//
// Other programs write the same document in many encodings: UTF-16 after its byte-order mark (a
// Windows editor's "Unicode", minidom's and ElementTree's "utf-16"), UTF-8 after its mark, or an
// encoding named by the XML declaration (xmllint writes encoding="ISO-8859-1" with its bytes as
// they are; Python writes "Shift_JIS", "EUC-JP", "KOI8-R", "ISO-8859-5", "windows-1251"...). The
// reader reads UTF-8; a file in another encoding is converted first, so that its names, values and
// texts reach the installer as the characters the writer meant:
//   - a byte-order mark: UTF-16 (either byte order) converted to UTF-8, a UTF-8 mark left out;
//     UTF-16 that is not valid (a surrogate without its pair, a NUL character, an odd number of
//     bytes) is refused: no character of it can be trusted to be the writer's;
//   - a declaration naming UTF-8 or ASCII: read as it stands;
//   - a declaration naming a Windows code page ("windows-1251", "cp1252", and Shift_JIS, which
//     Windows writes as code page 932: a backslash at 0x5C, where the strict standard has a yen
//     sign): its characters as Windows reads them (plat/CodePage.h), a byte it leaves undefined
//     U+FFFD;
//   - a declaration naming any other encoding the machine knows (plat/TextEncoding.h): its
//     characters, a byte that begins none U+FFFD.
//   In either, a byte (a lead byte of a double-byte encoding) that begins no character is read
//   alone and the bytes after it afresh, so it never takes a quote or a '<' with it;
//   - a declaration naming an encoding the machine does not know, or a name XML does not allow, is
//     refused; so is a file that the encoding its declaration names does not read back to that
//     declaration (a file that names "UTF-16" but is written in bytes of ASCII).
// A file without a mark or a declaration (or whose declaration names no encoding) is read as it
// stands, as UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace TUtils {

enum class XmlText {
  kAsItStands,  // read the bytes as they are
  kConverted,   // read *utf8
  kRefused,     // *refusal says why, as the end of a sentence that names the file ("is in ...")
};

XmlText xmlTextUtf8(const char* bytes, size_t size, std::string* utf8, std::string* refusal);

}  // namespace TUtils

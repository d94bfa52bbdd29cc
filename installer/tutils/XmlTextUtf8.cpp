#include "tutils/XmlTextUtf8.h"

#include <string_view>

#include "plat/RegistryText.h"
#include "plat/TextEncoding.h"
#include "tutils/AsciiChars.h"

namespace TUtils {

namespace {

const std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);
const std::string_view kUtf16LeMark("\xFF\xFE", 2);
const std::string_view kUtf16BeMark("\xFE\xFF", 2);

// An encoding name longer than this is none (the longest names the C library knows are some 30
// bytes long).
constexpr size_t kMaxEncodingName = 64;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// XML's EncName: a letter, then letters, digits, '.', '_' and '-'.
bool isEncodingName(std::string_view name) {
  if (name.empty() || name.size() > kMaxEncodingName || !isAsciiLetter(name[0])) return false;
  for (char c : name) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}

// The value of the encoding named by the XML declaration at the start of the text, as written;
// *found is false when the text has no declaration or its declaration names no encoding.
std::string declaredEncoding(std::string_view text, bool* found) {
  *found = false;
  if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !isBlank(text[5])) return std::string();
  const size_t end = text.find("?>");
  const std::string_view declaration = text.substr(0, end);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::string();
  at += 8;
  while (at < declaration.size() && isBlank(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return std::string();
  ++at;
  while (at < declaration.size() && isBlank(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return std::string();
  }
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return std::string();
  *found = true;
  return std::string(declaration.substr(at + 1, close - at - 1));
}

std::string lower(std::string_view name) {
  std::string out;
  for (char c : name) out += asciiLower(c);
  return out;
}

bool readsAsItStands(const std::string& lowerName) {
  return lowerName == "utf-8" || lowerName == "utf8" || lowerName == "us-ascii" ||
         lowerName == "ascii";
}

// UTF-16 after its mark, strictly: false (with *refusal) for a text that is not valid UTF-16.
bool utf16Text(std::string_view bytes, bool bigEndian, std::string* utf8, std::string* refusal) {
  if (bytes.size() % 2 != 0) {
    *refusal = "is not valid UTF-16: it ends in half a character (an odd number of bytes)";
    return false;
  }
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u == 0) {
      *refusal = "is not valid XML: it holds a NUL character";
      return false;
    }
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      *refusal = "is not valid UTF-16: it holds half of a surrogate pair without the other half";
      return false;
    }
  }
  *utf8 = plat::utf8FromUtf16(units);
  return true;
}

// The machine's name of an encoding that other programs name otherwise: "windows-N" (Windows code
// page N; the C library knows some only as "CPN"), "latin-1", and Shift_JIS, which writers on
// Windows (and Python) write as Windows code page 932, with the backslash and tilde of ASCII at
// 0x5C and 0x7E, where the C library's "SHIFT_JIS" has the yen sign and the overline: a folder
// "C:\Program Files" would lose its backslashes. Empty for other names.
std::string machineName(const std::string& lowerName) {
  if (lowerName == "latin-1") return "LATIN1";
  if (lowerName == "shift_jis" || lowerName == "shift-jis" || lowerName == "sjis" ||
      lowerName == "ms_kanji" || lowerName == "csshiftjis" || lowerName == "x-sjis") {
    return "CP932";
  }
  const std::string prefix = "windows-";
  if (lowerName.compare(0, prefix.size(), prefix) != 0 || lowerName.size() == prefix.size()) {
    return std::string();
  }
  for (size_t i = prefix.size(); i < lowerName.size(); ++i) {
    if (lowerName[i] < '0' || lowerName[i] > '9') return std::string();
  }
  return "CP" + lowerName.substr(prefix.size());
}

bool startsWith(const char* bytes, size_t size, std::string_view mark) {
  return size >= mark.size() && std::string_view(bytes, mark.size()) == mark;
}

}  // namespace

XmlText xmlTextUtf8(const char* bytes, size_t size, std::string* utf8, std::string* refusal) {
  if (!bytes || !utf8 || !refusal) return XmlText::kAsItStands;
  if (startsWith(bytes, size, kUtf8Mark)) {
    utf8->assign(bytes + kUtf8Mark.size(), size - kUtf8Mark.size());
    return XmlText::kConverted;
  }
  const bool littleEndian = startsWith(bytes, size, kUtf16LeMark);
  if (littleEndian || startsWith(bytes, size, kUtf16BeMark)) {
    const std::string_view units(bytes + 2, size - 2);
    return utf16Text(units, !littleEndian, utf8, refusal) ? XmlText::kConverted : XmlText::kRefused;
  }
  const std::string_view text(bytes, size);
  bool declared = false;
  const std::string name = declaredEncoding(text, &declared);
  if (!declared || readsAsItStands(lower(name))) return XmlText::kAsItStands;
  if (!isEncodingName(name)) {
    *refusal = "names the encoding \"" + name.substr(0, kMaxEncodingName) +
               "\", which is no name of an encoding";
    return XmlText::kRefused;
  }
  std::string decoded;
  const std::string machine = machineName(lower(name));
  if (!plat::decodeText(machine.empty() ? name : machine, text, &decoded)) {
    *refusal = "is in the encoding \"" + name + "\", which the installer does not know";
    return XmlText::kRefused;
  }
  // The declaration reads back as itself in an encoding that keeps ASCII where it stands; one that
  // does not (UTF-16 named for bytes of ASCII, EBCDIC) is not the encoding the file is written in.
  const size_t close = text.find("?>");
  const size_t declaration = close == std::string_view::npos ? 5 : close + 2;
  if (decoded.compare(0, declaration, text.substr(0, declaration)) != 0) {
    *refusal = "names the encoding \"" + name + "\" but is not written in it";
    return XmlText::kRefused;
  }
  utf8->swap(decoded);
  return XmlText::kConverted;
}

}  // namespace TUtils

#include "tutils/XmlTextUtf8.h"

#include <string_view>

#include "plat/CodePage.h"
#include "plat/RegistryText.h"
#include "plat/TextEncoding.h"
#include "tutils/AsciiChars.h"
#include "tutils/Utf8Convert.h"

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

// The Windows code page a name gives: "windows-N" and "cpN" (N its number), and Shift_JIS, which
// writers on Windows (and Python) write as code page 932, with the backslash and tilde of ASCII at
// 0x5C and 0x7E, where the strict standard (the C library's "SHIFT_JIS") has the yen sign and the
// overline: a folder "C:\Program Files" would lose its backslashes. 0 for other names.
unsigned windowsCodePage(const std::string& lowerName) {
  if (lowerName == "shift_jis" || lowerName == "shift-jis" || lowerName == "sjis" ||
      lowerName == "ms_kanji" || lowerName == "csshiftjis" || lowerName == "x-sjis") {
    return 932;
  }
  std::string_view digits;
  if (lowerName.rfind("windows-", 0) == 0) {
    digits = std::string_view(lowerName).substr(8);
  } else if (lowerName.rfind("cp", 0) == 0) {
    digits = std::string_view(lowerName).substr(2);
  } else {
    return 0;
  }
  if (digits.empty() || digits.size() > 5) return 0;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

// The bytes in a Windows code page as Windows reads them: each byte, or lead byte and trail byte,
// its character; one the code page leaves undefined U+FFFD. A lead byte whose next byte is no trail
// of it stands alone as U+FFFD, and that next byte is read afresh: a stray lead byte never takes a
// quote or a '<' with it.
std::string codePageText(const plat::CodePage& page, std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    char32_t c = byte;
    if (byte >= 0x80 && page.isLeadByte(byte)) {
      c = i + 1 < bytes.size() ? page.character(byte, static_cast<unsigned char>(bytes[i + 1])) : 0;
      if (c != 0) ++i;
    } else if (byte >= 0x80) {
      c = page.character(byte);
    }
    appendUtf16(units, c == 0 ? 0xFFFD : c);
  }
  return plat::utf8FromUtf16(units);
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
  // The Windows code pages are read as before, as Windows reads them; every other encoding by the
  // machine's conversion.
  std::string decoded;
  const std::string lowerName = lower(name);
  const unsigned number = windowsCodePage(lowerName);
  const plat::CodePage* page = number != 0 ? plat::CodePage::find(number) : nullptr;
  if (page) {
    decoded = codePageText(*page, text);
  } else if (!plat::decodeText(lowerName == "latin-1" ? "LATIN1" : name, text, &decoded)) {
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

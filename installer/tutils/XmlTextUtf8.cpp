#include "tutils/XmlTextUtf8.h"

#include <string_view>

#include "plat/CodePage.h"
#include "plat/RegistryText.h"
#include "tutils/AsciiChars.h"
#include "tutils/TextFileUtf8.h"
#include "tutils/Utf8Convert.h"

namespace TUtils {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of the encoding named by the XML declaration at the start of the text, in lower case;
// empty when there is none.
std::string declaredEncoding(std::string_view text) {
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
  std::string name;
  for (char c : declaration.substr(at + 1, close - at - 1)) name += asciiLower(c);
  return name;
}

// The number of a Windows code page named "windows-N" or "cpN"; 0 for any other name.
unsigned windowsCodePage(const std::string& name) {
  std::string_view digits;
  if (name.rfind("windows-", 0) == 0) {
    digits = std::string_view(name).substr(8);
  } else if (name.rfind("cp", 0) == 0) {
    digits = std::string_view(name).substr(2);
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

// A character of the code page; one it leaves undefined stands as U+FFFD.
void appendCharacter(std::u16string& units, char32_t c) { appendUtf16(units, c == 0 ? 0xFFFD : c); }

}  // namespace

bool xmlTextUtf8(const char* bytes, size_t size, std::string* utf8) {
  if (!bytes || !utf8) return false;
  if (hasByteOrderMark(bytes, size)) {
    *utf8 = textFileUtf8(bytes, size);
    return true;
  }
  const std::string_view text(bytes, size);
  const std::string encoding = declaredEncoding(text);
  if (encoding.empty()) return false;
  const bool latin1 = encoding == "iso-8859-1" || encoding == "iso_8859-1" ||
                      encoding == "latin1" || encoding == "latin-1" || encoding == "l1";
  const plat::CodePage* page = latin1 ? nullptr : plat::CodePage::find(windowsCodePage(encoding));
  if (!latin1 && !page) return false;
  std::u16string units;
  units.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80 || latin1) {
      units += static_cast<char16_t>(byte);
    } else if (page->isLeadByte(byte) && i + 1 < size) {
      appendCharacter(units, page->character(byte, static_cast<unsigned char>(bytes[i + 1])));
      ++i;
    } else {
      appendCharacter(units, page->character(byte));
    }
  }
  *utf8 = plat::utf8FromUtf16(units);
  return true;
}

}  // namespace TUtils

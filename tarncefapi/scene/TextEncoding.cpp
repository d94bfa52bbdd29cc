/*
 * Converts texts between UTF-8 and UTF-16 code units, passing single code points to and from the
 * helpers in detail. Both directions cut the text at its first NUL before converting. The reading
 * is chosen for the text as a whole: one malformed sequence makes every byte of it count as
 * Windows-1252.
 */
#include "scene/TextEncoding.h"

#include "scene/Utf8.h"

namespace TarnCef {

namespace {

std::string_view upToNul(std::string_view text) {
  const auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // What remains fits in 20 bits, ten for each surrogate: U+1F600 leaves 0xF600, giving 0xD83D
    // and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

char32_t windows1252ToCodePoint(unsigned char byte) {
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  // Outside this range a Windows-1252 byte equals its code point; 0x80 takes high[0], U+20AC.
  if (byte >= 0x80 && byte <= 0x9F) return high[byte - 0x80];
  return byte;
}

std::u16string utf8ToWide(std::string_view text) {
  text = upToNul(text);
  std::u16string out;
  if (text.empty()) return out;
  if (auto codePoints = detail::decodeUtf8(text)) {
    out.reserve(codePoints->size());
    for (char32_t cp : *codePoints) appendUtf16(out, cp);
    return out;
  }
  out.reserve(text.size());
  for (char c : text)
    out.push_back(static_cast<char16_t>(windows1252ToCodePoint(static_cast<unsigned char>(c))));
  return out;
}

std::string wideToUtf8(std::u16string_view text) {
  const auto nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The length test comes before text[i + 1] is read, so a high surrogate at the end falls to
    // the next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    // The result can be ignored: surrogates are replaced above and a pair reaches at most
    // U+10FFFF.
    detail::appendUtf8(out, cp);
  }
  return out;
}

}  // namespace TarnCef

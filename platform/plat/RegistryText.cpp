/*
 * Converts registry text between UTF-8, UTF-16 and Windows-1252, and brings names to the form in
 * which they are compared. Decoding and the validity test share sequenceLength, so they agree on
 * which bytes are malformed. Both functions that produce UTF-8 hand appendUtf8 one code point at a
 * time. Name folding works on UTF-16 units through registryUpperCase, while asciiEqualNoCase
 * compares bytes without decoding. No state is kept between calls.
 */
#include "plat/RegistryText.h"

#include "plat/RegistryUpperCase.h"

namespace plat {

namespace {

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600, which
    // gives 0xD83D and then 0xDE00.
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Code points of the Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves undefined keep
// their own value.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at s[i] (as utf16FromUtf8 reads it), 0 when it is invalid.
size_t sequenceLength(std::string_view s, size_t i, char32_t* codePoint) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    *codePoint = b;
    return 1;
  }
  // Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a sequence. Refusing 0xC0 and 0xC1 here
  // also rules out overlong two-byte forms, so the range test below only needs to cover the longer
  // ones.
  int extra = b >= 0xF0 && b <= 0xF4  ? 3
              : b >= 0xE0 && b < 0xF0 ? 2
              : b >= 0xC2 && b < 0xE0 ? 1
                                      : -1;
  char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (extra <= 0 || i + size_t(extra) >= s.size()) return 0;
  for (int k = 1; k <= extra; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms and values past U+10FFFF are invalid; surrogates pass (lone ones round-trip).
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  *codePoint = cp;
  return size_t(extra) + 1;
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view s) {
  std::u16string out;
  // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const size_t length = sequenceLength(s, i, &cp);
    if (length == 0) {
      // Only one byte is given up and reading resumes at the next: E2 41 becomes U+FFFD and then
      // "A".
      out += char16_t(0xFFFD);
      ++i;
      continue;
    }
    appendUtf16(out, cp);
    i += length;
  }
  return out;
}

bool isRegistryUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t length = sequenceLength(s, i, &cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char16_t utf16FromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

std::string utf8FromWindows1252(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) appendUtf8(out, utf16FromWindows1252(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600; the second unit is then
      // skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string registryNameFold(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = registryUpperCase(c);
  return out;
}

std::u16string registryNameFold(std::string_view utf8Name) {
  // Names are nearly always ASCII: folded byte by byte, without the conversion.
  std::u16string out(utf8Name.size(), u'\0');
  for (size_t i = 0; i < utf8Name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8Name[i]);
    if (byte >= 0x80) {
      // The first byte outside ASCII discards what was folded so far and starts again from the
      // whole name, because from here on bytes and UTF-16 units no longer match one to one.
      out = utf16FromUtf8(utf8Name);
      for (auto& c : out) c = registryUpperCase(c);
      return out;
    }
    out[i] = registryUpperCase(static_cast<char16_t>(byte));
  }
  return out;
}

bool registryNamesEqual(std::string_view a, std::string_view b) {
  return registryNameFold(a) == registryNameFold(b);
}

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace plat

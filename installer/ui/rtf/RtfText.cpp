/*
 * Turns code points and bytes of mixed encoding into UTF-8, keeping no state between calls.
 * rtfBytesToUtf8 tries each byte beyond ASCII as the start of a UTF-8 character and otherwise
 * sends it through the Windows-1252 table and then the encoder. A zero from that table means no
 * character, so it has to be tested before encoding.
 */
#include "ui/rtf/RtfText.h"

#include "tutils/Utf8Decode.h"

namespace {

// Windows-1252 0x80 to 0x9F; the other bytes are their own code points.
const unsigned short kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string utf8FromCodePoint(unsigned c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) return out;
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

unsigned windows1252CodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

bool isDroppedControl(unsigned c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0); }

std::string rtfBytesToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    unsigned c = 0;
    const int n = TUtils::utf8Decode(bytes.data() + i, bytes.size() - i, &c);
    // The byte is beyond ASCII here, so a valid character has at least two bytes.
    if (n > 1) {
      if (!isDroppedControl(c)) out.append(bytes, i, static_cast<size_t>(n));
      i += static_cast<size_t>(n);
      continue;
    }
    c = windows1252CodePoint(b);
    // Encoding the zero would put a NUL into the text.
    if (c) out += utf8FromCodePoint(c);
    // Only one byte is consumed, so C3 41 gives U+00C3 and then a plain A.
    ++i;
  }
  return out;
}

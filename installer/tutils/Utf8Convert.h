// Lossless conversion between UTF-8 and UTF-16 (char16_t units).
//
// Bytes that are not valid UTF-8 travel through UTF-16 as the escape code points U+100000 + byte
// (the pair 0xDBC0, 0xDC00 + byte) and come back as the same bytes, so every byte sequence survives
// UTF-8 -> UTF-16 -> UTF-8 unchanged. An encoded surrogate (ED A0 80 ... ED BF BF) passes as a
// single unit, except when an encoded low surrogate follows it: then its bytes are escaped, so that
// the two units cannot come back as one pair. The reverse conversion pairs only a high unit
// (D800-DBFF) with a following low unit (DC00-DFFF); every other surrogate unit stands for itself.
#pragma once

#include <string>

namespace TUtils {

// Appends the UTF-16 units of a code point (a surrogate pair above U+FFFF).
inline void appendUtf16(std::u16string& units, char32_t c) {
  if (c < 0x10000) {
    units += static_cast<char16_t>(c);
  } else {
    units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// Converts the NUL-terminated UTF-8 text. With out null: returns the number of UTF-16 units of the
// result without terminator. With out: capacity is the room in units, terminator included; a single
// unit is written while there is room for it, a pair only when it and a terminator fit (otherwise
// the output is terminated there and the conversion stops); the terminator is written when there is
// room. Returns the units written, terminator not counted.
int utf8ToWide(const char* text, char16_t* out, int capacity);

// The reverse, counting bytes. A multi-byte sequence is written only when it fits whole (it may
// fill the buffer to its last byte, leaving no terminator); when it does not fit, the output is
// terminated there and the conversion stops.
int wideToUtf8(const char16_t* text, char* out, int capacity);

}  // namespace TUtils

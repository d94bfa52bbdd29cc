// Character classes and case folding of the library: ASCII only, never dependent on the locale.
#pragma once

namespace TUtils {

// The C library's white space in the classic locale: space, tab, line feed, vertical tab, form
// feed, carriage return.
inline bool isSpaceChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isHexDigitChar(char c) {
  return isDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// A-Z fold to a-z; every other byte stays.
inline char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equality of two texts ignoring ASCII case; null equals only null.
inline bool equalsIgnoreCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && asciiLower(*a) == asciiLower(*b); ++a, ++b) {
  }
  return asciiLower(*a) == asciiLower(*b);
}

// Whether the `length` bytes at `bytes` are the text, ignoring ASCII case.
inline bool bytesEqualIgnoreCase(const char* bytes, int length, const char* text) {
  int i = 0;
  for (; i < length && text[i] != '\0'; ++i) {
    if (asciiLower(bytes[i]) != asciiLower(text[i])) return false;
  }
  return i == length && text[i] == '\0';
}

}  // namespace TUtils

#include "tutils/Utf8Convert.h"

#include <cstdint>

namespace TUtils {

namespace {

// Largest value a UTF-8 sequence with n continuation bytes may carry.
const uint32_t kSequenceLimit[7] = {0x7F,      0x7FF,      0xFFFF,    0x1FFFFF,
                                    0x3FFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};

const uint32_t kEscapeBase = 0x100000;  // U+100000 + byte stands for the raw byte
const char16_t kEscapeHigh = 0xDBC0;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One step of the UTF-8 reader: either a valid value of `length` bytes, or an invalid run of
// `length` bytes that are escaped one by one.
struct Sequence {
  bool valid;
  uint32_t value;
  int length;
};

Sequence readSequence(const unsigned char* p) {
  unsigned char lead = p[0];
  if (lead < 0x80) return {true, lead, 1};
  if (isContinuation(lead)) return {false, 0, 1};
  int l = 0;  // leading one bits: the sequence length, 2 to 8
  while (l < 8 && (lead & (0x80u >> l))) ++l;
  uint32_t value = lead & (0x3Fu >> (l - 1));
  for (int i = 1; i < l; ++i) {
    if (!isContinuation(p[i])) return {false, 0, i};  // the lead and the continuations so far
    value = (value << 6) | (p[i] & 0x3Fu);
  }
  // Longer than needed, or a value with no place in UTF-16 (the escape range included).
  if (value <= kSequenceLimit[l - 2]) return {false, 0, l};
  if (value >= 0x110000 || (value >= kEscapeBase && value <= kEscapeBase + 0xFF))
    return {false, 0, l};
  return {true, value, l};
}

bool isSurrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }
bool isLowSurrogate(uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

}  // namespace

int utf8ToWide(const char* text, char16_t* out, int capacity) {
  if (!text) {
    if (out && capacity > 0) out[0] = 0;
    return 0;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int count = 0;
  // Writes one pair when it fits with a terminator; false (output terminated) when it does not.
  auto putPair = [&](char16_t high, char16_t low) {
    if (out) {
      if (count + 2 >= capacity) {
        out[count] = 0;
        return false;
      }
      out[count] = high;
      out[count + 1] = low;
    }
    count += 2;
    return true;
  };
  while (*p) {
    if (out && count >= capacity) return count;
    Sequence s = readSequence(p);
    if (s.valid && isSurrogate(s.value)) {
      // Two encoded surrogates in a row would come back as one pair: escape the first.
      Sequence next = readSequence(p + s.length);
      if (next.valid && isLowSurrogate(next.value)) s.valid = false;
    }
    if (!s.valid) {
      for (int i = 0; i < s.length; ++i) {
        if (out && count >= capacity) return count;
        if (!putPair(kEscapeHigh, static_cast<char16_t>(0xDC00 + p[i]))) return count;
      }
    } else if (s.value < 0x10000) {
      if (out) out[count] = static_cast<char16_t>(s.value);
      ++count;
    } else {
      uint32_t v = s.value - 0x10000;
      if (!putPair(static_cast<char16_t>(0xD800 + (v >> 10)),
                   static_cast<char16_t>(0xDC00 + (v & 0x3FF))))
        return count;
    }
    p += s.length;
  }
  if (out && count < capacity) out[count] = 0;
  return count;
}

int wideToUtf8(const char16_t* text, char* out, int capacity) {
  if (!text) {
    if (out && capacity > 0) out[0] = '\0';
    return 0;
  }
  int count = 0;
  const char16_t* p = text;
  while (*p) {
    if (out && count >= capacity) return count;
    uint32_t value = *p;
    int units = 1;
    if (value >= 0xD800 && value <= 0xDBFF && isLowSurrogate(p[1])) {
      value = (value - 0xD800) * 0x400 + (p[1] - 0xDC00) + 0x10000;
      units = 2;
    }
    if (value >= kEscapeBase && value <= kEscapeBase + 0xFF) {
      if (out) out[count] = static_cast<char>(value - kEscapeBase);
      ++count;
    } else {
      int n = 0;
      while (value > kSequenceLimit[n]) ++n;
      if (n == 0) {
        if (out) out[count] = static_cast<char>(value);
        ++count;
      } else {
        if (out) {
          if (count + n + 1 > capacity) {
            out[count] = '\0';
            return count;
          }
          out[count] =
              static_cast<char>((0xFF00u >> (n + 1)) | ((value >> (6 * n)) & (0x3Fu >> n)));
          for (int i = 1; i <= n; ++i) {
            out[count + i] = static_cast<char>(0x80u | ((value >> (6 * (n - i))) & 0x3Fu));
          }
        }
        count += n + 1;
      }
    }
    p += units;
  }
  if (out && count < capacity) out[count] = '\0';
  return count;
}

}  // namespace TUtils

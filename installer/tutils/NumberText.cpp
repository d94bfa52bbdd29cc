#include "tutils/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

#include "tutils/AsciiChars.h"

namespace TUtils {

namespace {

const char kDigits[] = "0123456789ABCDEF";

template <typename V>
char* numberToText(V value, char* buffer, int radix, int size) {
  if (!buffer || size < 1) return buffer;
  if (radix < 2 || radix > 16) {
    buffer[0] = '\0';
    return buffer;
  }
  if (value == 0) {
    if (size > 1) buffer[0] = '0';
    buffer[size > 1 ? 1 : 0] = '\0';
    return buffer;
  }
  int n = 0;
  V v = value;
  const V r = static_cast<V>(radix);
  while (v != 0 && n < size - 1) {
    V rem = v % r;
    int digit;
    if constexpr (std::is_signed<V>::value) {
      digit = static_cast<int>(rem < 0 ? -rem : rem);
    } else {
      digit = static_cast<int>(rem);
    }
    buffer[n++] = kDigits[digit];
    v /= r;
  }
  if constexpr (std::is_signed<V>::value) {
    if (value < 0 && radix == 10 && n < size - 1) buffer[n++] = '-';
  }
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    char t = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = t;
  }
  buffer[n] = '\0';
  return buffer;
}

template <typename I>
I decimalValue(const char* text) {
  using U = typename std::make_unsigned<I>::type;
  if (!text) return 0;
  const char* p = text;
  while (isSpaceChar(*p)) ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (*p == '+') {
    negative = false;
    ++p;
  }
  U acc = 0;
  for (; *p; ++p) {
    if (!isDigitChar(*p)) return 0;
    acc = static_cast<U>(acc * 10u + static_cast<U>(*p - '0'));
  }
  // Wraps like the accumulation of the original 32- or 64-bit arithmetic.
  return static_cast<I>(negative ? static_cast<U>(0u - acc) : acc);
}

bool startsNumber(char c) { return isDigitChar(c) || c == '-' || c == '+'; }

locale_t classicLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Doubles at or beyond this magnitude round to infinity as floats: the largest float plus half of
// its last unit (2^128 - 2^103, which rounds to even, upwards). Everything below rounds to a float.
const double kFloatOverflow = 340282356779733661637539395458142568448.0;

// The double rounded to the nearest float; false when that is beyond the float range (the result
// is then the infinity of its sign).
bool narrowToFloat(double d, float* out) {
  if (std::isfinite(d) && std::fabs(d) >= kFloatOverflow) {
    *out = d > 0 ? HUGE_VALF : -HUGE_VALF;
    return false;
  }
  *out = static_cast<float>(d);
  return true;
}

// strtod in the classic locale; returns the number of bytes consumed and whether the number lies in
// the float range (errno stayed 0 and the narrowing did not overflow).
int scanFloat(float* out, const char* text, bool* rangeOk) {
  int saved = errno;
  errno = 0;
  char* end = nullptr;
  double d = strtod_l(text, &end, classicLocale());
  *rangeOk = errno == 0;
  errno = saved;
  if (!narrowToFloat(d, out)) *rangeOk = false;
  return static_cast<int>(end - text);
}

}  // namespace

char* intToText(int value, char* buffer, int radix, int size) {
  return numberToText(value, buffer, radix, size);
}
char* uintToText(unsigned value, char* buffer, int radix, int size) {
  return numberToText(value, buffer, radix, size);
}
char* intToText64(int64_t value, char* buffer, int radix, int size) {
  return numberToText(value, buffer, radix, size);
}
char* uintToText64(uint64_t value, char* buffer, int radix, int size) {
  return numberToText(value, buffer, radix, size);
}

int parseDecimal(const char* text) { return decimalValue<int>(text); }
int64_t parseDecimal64(const char* text) { return decimalValue<int64_t>(text); }

bool parseInt(int* out, const char* text) {
  if (!text || !startsNumber(text[0])) return false;
  int saved = errno;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  bool ok = errno == 0 && end != text && *end == '\0' && v >= INT_MIN && v <= INT_MAX;
  errno = saved;
  if (!ok) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parseUnsigned(unsigned* out, const char* text, int radix) {
  if (!text || !*text || radix < 0 || radix > 36) return false;
  if (radix <= 10 && !isDigitChar(text[0])) return false;
  int saved = errno;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, radix);
  bool ok = errno == 0 && end != text && *end == '\0';
  errno = saved;
  if (!ok) return false;
  // A 32-bit strtoul: the magnitude must fit in 32 bits, a leading '-' negates it modulo 2^32.
  const char* p = text;
  while (isSpaceChar(*p)) ++p;
  bool negative = *p == '-';
  unsigned long long magnitude = negative ? 0ull - v : v;
  if (magnitude > 0xFFFFFFFFull) return false;
  unsigned m = static_cast<unsigned>(magnitude);
  *out = negative ? 0u - m : m;
  return true;
}

bool parseFloat(float* out, const char* text) {
  if (!text || !startsNumber(text[0])) return false;
  bool rangeOk = false;
  int used = scanFloat(out, text, &rangeOk);
  return rangeOk && used > 0 && text[used] == '\0';
}

bool parseFloatPrefix(float* out, const char* text, int n) {
  if (!text || !startsNumber(text[0])) return false;
  bool rangeOk = false;
  int used = scanFloat(out, text, &rangeOk);
  if (!rangeOk || used <= 0) return false;
  return used == n || (used < n && text[used] == '\0');
}

}  // namespace TUtils

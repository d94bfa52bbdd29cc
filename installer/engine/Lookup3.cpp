#include "engine/Lookup3.h"

namespace {

inline uint32_t rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c;
  a ^= rot(c, 4);
  c += b;
  b -= a;
  b ^= rot(a, 6);
  a += c;
  c -= b;
  c ^= rot(b, 8);
  b += a;
  a -= c;
  a ^= rot(c, 16);
  c += b;
  b -= a;
  b ^= rot(a, 19);
  a += c;
  c -= b;
  c ^= rot(b, 4);
  b += a;
}

inline void finalMix(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b;
  c -= rot(b, 14);
  a ^= c;
  a -= rot(c, 11);
  b ^= a;
  b -= rot(a, 25);
  c ^= b;
  c -= rot(b, 16);
  a ^= c;
  a -= rot(c, 4);
  b ^= a;
  b -= rot(a, 14);
  c ^= b;
  c -= rot(b, 24);
}

// Byte i of the key as the low, second, third or top byte of a little-endian word.
inline uint32_t at(const uint8_t* k, int i, int shift) {
  return static_cast<uint32_t>(k[i]) << shift;
}

}  // namespace

// Reads the key a byte at a time, which gives the same hash as the word-wise reads of the original
// on a little-endian machine and never reads past the key's end.
uint32_t hashlittle(const void* key, size_t length, uint32_t initval) {
  if (!key) return 0;
  uint32_t a, b, c;
  a = b = c = 0xdeadbeefu + static_cast<uint32_t>(length) + initval;
  const uint8_t* k = static_cast<const uint8_t*>(key);

  while (length > 12) {
    a += at(k, 0, 0) + at(k, 1, 8) + at(k, 2, 16) + at(k, 3, 24);
    b += at(k, 4, 0) + at(k, 5, 8) + at(k, 6, 16) + at(k, 7, 24);
    c += at(k, 8, 0) + at(k, 9, 8) + at(k, 10, 16) + at(k, 11, 24);
    mix(a, b, c);
    length -= 12;
    k += 12;
  }

  // The last 1 to 12 bytes (none: the hash is c as it stands).
  switch (length) {
    case 12:
      c += at(k, 11, 24);
      [[fallthrough]];
    case 11:
      c += at(k, 10, 16);
      [[fallthrough]];
    case 10:
      c += at(k, 9, 8);
      [[fallthrough]];
    case 9:
      c += at(k, 8, 0);
      [[fallthrough]];
    case 8:
      b += at(k, 7, 24);
      [[fallthrough]];
    case 7:
      b += at(k, 6, 16);
      [[fallthrough]];
    case 6:
      b += at(k, 5, 8);
      [[fallthrough]];
    case 5:
      b += at(k, 4, 0);
      [[fallthrough]];
    case 4:
      a += at(k, 3, 24);
      [[fallthrough]];
    case 3:
      a += at(k, 2, 16);
      [[fallthrough]];
    case 2:
      a += at(k, 1, 8);
      [[fallthrough]];
    case 1:
      a += at(k, 0, 0);
      break;
    case 0:
      return c;
  }
  finalMix(a, b, c);
  return c;
}

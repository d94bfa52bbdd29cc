/*
 * Answers questions about raw bytes: set comparisons through 256-bit tables, membership by a
 * linear scan, and UTF-8 lengths from the lead byte's high bits.
 */
#include "tutils/CharChecks.h"

#include <bitset>

namespace TUtils {

namespace {

std::bitset<256> byteSet(const char* s) {
  std::bitset<256> set;
  // Without the cast, a byte from 0x80 up could be negative where char is signed and become an
  // index far outside the set.
  for (; *s; ++s) set.set(static_cast<unsigned char>(*s));
  return set;
}

}  // namespace

bool charSetTest(const char* a, const char* b, int mode) {
  if (!a || !*a || !b || !*b) return mode == 2;
  std::bitset<256> sa = byteSet(a);
  std::bitset<256> sb = byteSet(b);
  switch (mode) {
    case 0:
      return (sa & sb).any();
    case 1:
      // With a = "abc", b = "ca" passes and "cad" fails on the d.
      return (sb & ~sa).none();
    case 2:
      return (sa & sb).none();
    default:
      return false;
  }
}

bool charInSet(char c, const char* set, int n) {
  if (c == '\0') return true;
  if (!set) return false;
  // All n bytes count, a NUL among them included.
  for (int i = 0; i < n; ++i) {
    if (set[i] == c) return true;
  }
  return false;
}

int utf8SequenceLength(const char* text) {
  if (!text || !*text) return 0;
  auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  int length;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return 0;  // a continuation byte, or a lead of five or more bytes
  }
  for (int i = 1; i < length; ++i) {
    // A NUL is no continuation byte, so a sequence cut short by the terminator returns 0 before
    // anything beyond it is read.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace TUtils

/*
 * Turns script bytes into their stored form and back, in place.
 */
#include "pim/ScriptScramble.h"

#include <utility>

namespace pim {

namespace {

void xorPass(unsigned char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[i] ^= kScrambleKey[i % 3];
}

}  // namespace

void unscrambleScript(unsigned char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) std::swap(bytes[i], bytes[scramblePartner(i, size)]);
  xorPass(bytes, size);
}

void scrambleScript(unsigned char* bytes, size_t size) {
  xorPass(bytes, size);
  // Swaps overlap, so only the reverse order undoes them; an empty text never reaches the modulo
  // by zero.
  for (size_t i = size; i-- > 0;) std::swap(bytes[i], bytes[scramblePartner(i, size)]);
}

}  // namespace pim

// The scrambling of the product's .rbc scripts. The build tool that writes .rbc files and this
// module share the two parameters below.
//
// Unscrambling runs two passes over the whole text, in this order:
// 1. permutation: for each position i from 0 to n - 1, the bytes at i and at its partner
//    (i * kScrambleMultiplier) mod n (64-bit arithmetic) are swapped;
// 2. XOR: the byte at position i is XORed with kScrambleKey[i mod 3].
// Scrambling is the inverse: the XOR pass first, then the same swaps for i from n - 1 down to 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pim {

constexpr uint32_t kScrambleMultiplier = 2654435761u;
constexpr unsigned char kScrambleKey[3] = {0x5A, 0xC3, 0x17};

// The partner of a position in a text of n bytes (n > 0).
inline size_t scramblePartner(size_t position, size_t n) {
  return size_t((uint64_t(position) * kScrambleMultiplier) % uint64_t(n));
}

void unscrambleScript(unsigned char* bytes, size_t size);
void scrambleScript(unsigned char* bytes, size_t size);

}  // namespace pim

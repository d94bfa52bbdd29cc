// MD5 (RFC 1321).
#pragma once

#include <cstdint>
#include <string>

namespace TUtils {

// The MD5 context.
struct MD5 {
  uint32_t state[4];        // A, B, C, D
  uint32_t count[2];        // bits hashed so far, low word first
  unsigned char block[64];  // bytes of the current, incomplete block
};

// Sets the state to the initial words and the bit count to 0.
void md5Init(MD5* context);
// Hashes count more bytes.
void md5Update(MD5* context, const void* bytes, uint32_t count);
// Pads, appends the bit count and writes the 16-byte digest (A, B, C, D as little-endian words).
void md5Final(unsigned char digest[16], MD5* context);
// The compression function on one 64-byte block.
void md5Transform(uint32_t state[4], const unsigned char block[64]);
// MD5 of a memory buffer in one call.
void md5Digest(const void* bytes, uint32_t count, unsigned char digest[16]);
// A digest as 32 lowercase hexadecimal digits.
std::string md5Hex(const unsigned char digest[16]);

}  // namespace TUtils

// The "SolidHD" stripe stream: one blob cut into equal stripes, each stripe one zlib stream, so
// that stripes compress in parallel and decompress one after another into one output block.
//
// Layout (integers little-endian, offsets from the stream's first byte):
//   0   8      magic "SolidHD" and a NUL
//   8   4      type, signed: kSolidTypeZlib
//   12  4      version, unsigned: kSolidVersion
//   16  4      stripe count n, signed: 1 to kSolidMaxStripes
//   20  16 n   the stripe table, n SolidChunk entries in stripe order
//   then       the compressed stripes, each at its compressed offset
#pragma once

#include <cstdint>

// One entry of the stripe table (four signed 32-bit values).
struct SolidChunk {
  int32_t uncompressedOffset = 0;  // where the stripe's bytes go in the decompressed blob
  int32_t uncompressedSize = 0;
  int32_t compressedOffset = 0;  // where the stripe's zlib stream starts, counted from the magic
  int32_t compressedSize = 0;
};

// Bytes of the magic, the fixed header and one table entry.
const int kSolidMagicSize = 8;
const int kSolidHeaderSize = 20;
const int kSolidChunkSize = 16;
// The magic text (with its NUL, kSolidMagicSize bytes), the one stream type and the version.
extern const char kSolidMagic[kSolidMagicSize];
const int32_t kSolidTypeZlib = 100;
const uint32_t kSolidVersion = 0x20121111u;
// Stripe counts a stream may have.
const int kSolidMinStripes = 1;
const int kSolidMaxStripes = 256;

// Little-endian words in byte buffers.
inline uint32_t loadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void storeLe32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

// The table entry at p (kSolidChunkSize bytes) and back.
SolidChunk loadSolidChunk(const unsigned char* p);
void storeSolidChunk(unsigned char* p, const SolidChunk& chunk);

/*
 * Holds the stream's magic and converts stripe table entries to and from their 16 bytes.
 */
#include "actions/payload/SolidChunk.h"

const char kSolidMagic[kSolidMagicSize] = {'S', 'o', 'l', 'i', 'd', 'H', 'D', '\0'};

SolidChunk loadSolidChunk(const unsigned char* p) {
  SolidChunk chunk;
  chunk.uncompressedOffset = static_cast<int32_t>(loadLe32(p));
  chunk.uncompressedSize = static_cast<int32_t>(loadLe32(p + 4));
  chunk.compressedOffset = static_cast<int32_t>(loadLe32(p + 8));
  chunk.compressedSize = static_cast<int32_t>(loadLe32(p + 12));
  return chunk;
}

// The casts keep the bit pattern: the placeholder -1 that writeSolidStream puts in
// compressedOffset is stored as 0xFFFFFFFF and loads as -1 again.
void storeSolidChunk(unsigned char* p, const SolidChunk& chunk) {
  storeLe32(p, static_cast<uint32_t>(chunk.uncompressedOffset));
  storeLe32(p + 4, static_cast<uint32_t>(chunk.uncompressedSize));
  storeLe32(p + 8, static_cast<uint32_t>(chunk.compressedOffset));
  storeLe32(p + 12, static_cast<uint32_t>(chunk.compressedSize));
}

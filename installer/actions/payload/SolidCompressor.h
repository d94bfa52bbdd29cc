// The writer of "SolidHD" stripe streams (SolidChunk.h), as an abstract family: set the stripe
// count and level, add the blob's bytes in any number of pieces, then compress.
//
// Calling order: createSolidCompressor(kSolidTypeZlib), setStripes, addData..., compress. The
// stream block that compress hands out belongs to the caller. Every result is 0 on success.
#pragma once

#include <cstdint>
#include <memory>

class PConsole;

class SolidCompressor {
 public:
  SolidCompressor() = default;
  SolidCompressor(const SolidCompressor&) = delete;
  SolidCompressor& operator=(const SolidCompressor&) = delete;
  virtual ~SolidCompressor();

  // The number of stripes (one worker each) and the zlib level of the next compress.
  virtual int setStripes(int count, int level) = 0;
  // A log sink for progress lines.
  virtual int setLog(PConsole* log) = 0;
  // Appends bytes to the blob.
  virtual int addData(const void* data, int32_t length) = 0;
  // Compresses the blob: *out receives the stream of *outLength bytes, *uncompressedLength the
  // blob's size.
  virtual int compress(std::unique_ptr<unsigned char[]>* out, int32_t* outLength,
                       int32_t* uncompressedLength) = 0;
};

// The reader of "SolidHD" stripe streams (SolidChunk.h), as an abstract family.
//
// Calling order: createSolidDecompressor on the stream's first 20 bytes (null: the data is not a
// stream this reader accepts), optionally setLog, then decompress on the whole stream, from its
// magic to the end of the available data. The output block belongs to the caller.
#pragma once

#include <cstdint>
#include <memory>

class PConsole;

class SolidDecompressor {
 public:
  SolidDecompressor() = default;
  SolidDecompressor(const SolidDecompressor&) = delete;
  SolidDecompressor& operator=(const SolidDecompressor&) = delete;
  virtual ~SolidDecompressor();

  // Decompresses the length bytes of data: 0 with *out holding *outLength bytes, or a negative
  // code of the reader (see ZlibSolidDecompressor.h); *out and *outLength are untouched then.
  virtual int decompress(const unsigned char* data, int32_t length,
                         std::unique_ptr<unsigned char[]>* out, int32_t* outLength) = 0;
  // The sink for the reader's lines (null: none). Nothing in this base.
  virtual void setLog(PConsole* log);
  // With `release`, the caller hands the stream's block over to decompress, which may give the
  // memory of each stripe's compressed bytes back to the system as soon as the stripe is inflated
  // (those bytes then read as zeros): for a caller that drops the block after the call, whose
  // memory would otherwise hold the whole compressed stream beside the whole output. Off by
  // default: the block is only read.
  void setReleaseInput(bool release) { releaseInput_ = release; }

 protected:
  bool releaseInput_ = false;
};

// The reader of "SolidHD" stripe streams (SolidChunk.h), as an abstract family.
//
// Calling order: createSolidDecompressor on the stream's first 20 bytes (null: the data is not a
// stream this reader accepts), optionally setLog, then decompress on the whole stream, from its
// magic to the end of the available data. The output block belongs to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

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
  // Called by decompress with each stripe's compressed bytes (their start and length in the
  // stream) once the stripe is inflated: decompress reads them no more, so a caller whose block
  // can give them back (a view of a file) may do so. Empty by default.
  void setStripeDone(std::function<void(int64_t offset, int32_t length)> done) {
    stripeDone_ = std::move(done);
  }
  // Called by decompress with the output block (of `size` bytes) and each stripe's inflated bytes
  // (their start and length in the block) once they are in place. The caller may read and move
  // bytes of the block that no stripe still to come writes; the block is handed over whole at the
  // end all the same. Empty by default.
  void setInflated(
      std::function<void(unsigned char* block, int64_t size, int64_t offset, int32_t length)>
          done) {
    inflated_ = std::move(done);
  }

 protected:
  std::function<void(int64_t offset, int32_t length)> stripeDone_;
  std::function<void(unsigned char* block, int64_t size, int64_t offset, int32_t length)> inflated_;
};

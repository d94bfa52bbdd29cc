#include "actions/payload/StripedCompressWorker.h"

#include <new>

#include "actions/payload/StripedSolidCompressor.h"
#include "plat/LargeBlock.h"

namespace {

// zlib's "insufficient memory", for a destination block that cannot be had.
const int kOutOfMemoryCode = -4;
// A failed stripe keeps its error, moved below every compressed size, in the table.
const int kFailedStripeBias = 200;

}  // namespace

void StripedCompressWorker::run(std::atomic<int>*, std::atomic<int>*, int index, int) {
  SolidChunk& chunk = compressor_->table_[static_cast<size_t>(index)];
  const int32_t capacity =
      static_cast<int32_t>(static_cast<float>(chunk.uncompressedSize) * 1.1f) + 65536;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[capacity]);
  plat::adviseLargeBlock(block.get(), static_cast<size_t>(capacity));
  if (!block) {
    chunk.compressedSize = kOutOfMemoryCode - kFailedStripeBias;
    return;
  }
  int32_t length = capacity;
  const int error = compressor_->compressStripe(block.get(), &length,
                                                compressor_->blob_.get() + chunk.uncompressedOffset,
                                                chunk.uncompressedSize);
  if (error != 0) {
    chunk.compressedSize = error - kFailedStripeBias;
    return;
  }
  chunk.compressedSize = length;
  compressor_->outputs_[static_cast<size_t>(index)] = std::move(block);
}

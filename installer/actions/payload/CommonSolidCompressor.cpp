/*
 * Gathers a stripe stream's input in one malloc'd block, with the stripe count and level kept
 * beside it. The constructor reports no failed allocation; setStripes does, and addData tries
 * again.
 */
#include "actions/payload/CommonSolidCompressor.h"

#include <cstdio>
#include <cstring>

#include "actions/payload/SolidChunk.h"
#include "plat/LargeBlock.h"

CommonSolidCompressor::CommonSolidCompressor()
    : blob_(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(kBlobStartCapacity)))) {
  plat::adviseLargeBlock(blob_.get(), static_cast<size_t>(kBlobStartCapacity));
}

int CommonSolidCompressor::setStripes(int count, int level) {
  if (!blob_) return -1;
  stripeCount_ = count;
  if (count < kSolidMinStripes || count > kSolidMaxStripes) return -2;
  level_ = level;
  return 0;
}

int CommonSolidCompressor::setLog(PConsole*) { return -1; }

int CommonSolidCompressor::addData(const void* data, int32_t length) {
  if (length < 0 || (!data && length > 0)) return -1;
  const int64_t needed = static_cast<int64_t>(used_) + length;
  // A null blob comes here even when the bytes fit, since realloc of null allocates afresh.
  if (needed > capacity_ || !blob_) {
    int64_t capacity = capacity_;
    while (capacity < needed) {
      // With 4194304 bytes full, one more byte gives 8388608.
      capacity *= 2;
      if (capacity > kBlobMaxCapacity) {
        std::fprintf(stderr, "FATAL ERROR: Uncompressed blob size exceeds supported size of %d B\n",
                     kBlobMaxCapacity);
        return -2;
      }
    }
    void* grown = std::realloc(blob_.get(), static_cast<size_t>(capacity));
    if (!grown) return -1;
    // realloc has already disposed of the old block, so ownership is dropped without freeing it
    // twice; had it failed, blob_ would still own the old bytes.
    blob_.release();
    blob_.reset(static_cast<unsigned char*>(grown));
    capacity_ = static_cast<int32_t>(capacity);
    plat::adviseLargeBlock(blob_.get(), static_cast<size_t>(capacity));
  }
  if (length > 0) std::memcpy(blob_.get() + used_, data, static_cast<size_t>(length));
  used_ += length;
  return 0;
}

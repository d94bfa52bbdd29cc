// The blob-collecting half of the stripe-stream writers: a growing block that addData appends to.
//
// The blob starts at kBlobStartCapacity bytes and doubles as needed up to kBlobMaxCapacity (sizes
// are 32-bit signed). The stripe count must be 1 to kSolidMaxStripes: a stream of more stripes
// could not be read back. setLog is not supported by the writers (-1).
#pragma once

#include <cstdlib>
#include <memory>

#include "actions/payload/SolidCompressor.h"

class CommonSolidCompressor : public SolidCompressor {
 public:
  static constexpr int32_t kBlobStartCapacity = 4194304;
  static constexpr int32_t kBlobMaxCapacity = 1073741824;

  CommonSolidCompressor();

  // -1 when the blob could not be allocated at construction; -2 for a count outside 1 to 256 (the
  // count stays stored); else the count and level are stored: 0.
  int setStripes(int count, int level) override;
  int setLog(PConsole* log) override;
  // 0; -1 for a negative length, a null pointer with bytes, or a failed reallocation; -2 (with a
  // "FATAL ERROR" line on standard error, nothing appended) when the blob would pass 1 GiB.
  int addData(const void* data, int32_t length) override;

  int32_t blobSize() const { return used_; }

 protected:
  struct FreeBlock {
    void operator()(unsigned char* p) const { std::free(p); }
  };

  std::unique_ptr<unsigned char, FreeBlock> blob_;
  int32_t capacity_ = kBlobStartCapacity;
  int32_t used_ = 0;
  int stripeCount_ = 0;
  int level_ = 6;
};

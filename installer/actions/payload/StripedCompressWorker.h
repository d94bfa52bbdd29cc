// One stripe of a StripedSolidCompressor's job, run on the utility library's thread pool: thread i
// compresses stripe i into a block of its own.
#pragma once

#include "tutils/ThreadManager.h"

class StripedSolidCompressor;

class StripedCompressWorker : public TUtils::MultiThreaded {
 public:
  explicit StripedCompressWorker(StripedSolidCompressor* compressor) : compressor_(compressor) {}

  // Allocates a block of (int)(size × 1.1f) + 65536 bytes and compresses the stripe into it. On
  // success the block becomes the stripe's output and its length the compressed size; on an error
  // e the block is freed and e - 200 stored as compressed size.
  void run(std::atomic<int>* abort, std::atomic<int>* progress, int index, int count) override;
  const char* threadName() override { return nullptr; }

 private:
  StripedSolidCompressor* compressor_;
};

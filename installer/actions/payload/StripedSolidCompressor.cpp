/*
 * Splits the used bytes into one table entry per stripe, runs a pool job that fills one output
 * slot per stripe, then looks for slots left empty. The table and the slots must be in place
 * before the job starts, since the workers index both without a lock.
 */
#include "actions/payload/StripedSolidCompressor.h"

#include <cstdio>

#include "actions/payload/StripedCompressWorker.h"
#include "tutils/ThreadManager.h"

namespace {

struct ManagerDeleter {
  void operator()(TUtils::ThreadManager* manager) const { TUtils::deleteThreadManager(manager); }
};

}  // namespace

int StripedSolidCompressor::compress(std::unique_ptr<unsigned char[]>*, int32_t*, int32_t*) {
  const int n = stripeCount_;
  if (!blob_) return -1;
  if (n < kSolidMinStripes || n > kSolidMaxStripes) return -2;
  const int64_t total = used_;
  table_.clear();
  for (int i = 0; i < n; ++i) {
    // For 10 bytes in 3 stripes the cuts fall at 0, 3, 6 and 10.
    const int64_t begin = i * total / n;
    const int64_t end = (i + 1) * total / n;
    table_.push_back({static_cast<int32_t>(begin), static_cast<int32_t>(end - begin), -1, -1});
  }
  outputs_.clear();
  outputs_.resize(static_cast<size_t>(n));

  std::unique_ptr<TUtils::ThreadManager, ManagerDeleter> manager(TUtils::newThreadManager());
  if (!manager) return -3;
  StripedCompressWorker worker(this);
  manager->runJob(n, &worker, nullptr, false);
  manager.reset();

  bool failed = false;
  for (int i = 0; i < n; ++i) {
    // A worker fills its slot only on success, so an empty slot marks a failure; a stored -204
    // prints as -4.
    if (outputs_[static_cast<size_t>(i)]) continue;
    std::printf("Worker %d failed with zlib error %d\n", i,
                table_[static_cast<size_t>(i)].compressedSize + 200);
    failed = true;
  }
  if (failed) {
    outputs_.clear();
    return -5;
  }
  return 0;
}

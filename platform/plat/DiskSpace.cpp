#include "plat/DiskSpace.h"

#include <atomic>
#include <cerrno>

#include "plat/ChangePoints.h"
#include "plat/HostIo.h"

namespace plat {

namespace {

std::atomic<int64_t> gSpace{-1};

// Takes up to `wanted` bytes of the limit: the bytes granted (all of them without a limit).
size_t take(size_t wanted) {
  int64_t left = gSpace.load();
  for (;;) {
    if (left < 0) return wanted;
    const int64_t granted =
        static_cast<int64_t>(wanted) < left ? static_cast<int64_t>(wanted) : left;
    if (gSpace.compare_exchange_weak(left, left - granted)) return static_cast<size_t>(granted);
  }
}

}  // namespace

void setSimulatedDiskSpace(int64_t bytes) { gSpace.store(bytes < 0 ? -1 : bytes); }

int64_t simulatedDiskSpace() { return gSpace.load(); }

bool writeFileBytes(int fd, const void* data, size_t size, bool counted) {
  const size_t granted = take(size);
  const bool written = writeAll(fd, data, granted);
  if (counted && granted > 0) noteDescriptorChange("write", fd);
  if (!written) return false;
  if (granted < size) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

}  // namespace plat

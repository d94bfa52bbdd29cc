/*
 * Hands out raw memory blocks and reports memory figures in MB. Blocks from alignedAlloc carry
 * their original pointer in front and must go back through alignedFree; the others go through
 * freeBytes. The figures come from the plat functions in bytes and are rounded here.
 */
#include "tutils/Memory.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "tutils/BoundedText.h"
#include "plat/Memory.h"

namespace TUtils {

namespace {

const uintptr_t kAlignment = 128;
const uint64_t kMB = 1024 * 1024;

// Drops a partial MB first, then rounds up: 7900 MB becomes 7904 for a multiple of 16. Too large a
// figure becomes the largest multiple an int holds.
int roundedUpMB(uint64_t bytes, uint64_t multiple) {
  uint64_t mb = bytes / kMB;
  mb = (mb + multiple - 1) / multiple * multiple;
  return mb > static_cast<uint64_t>(INT_MAX) ? INT_MAX - static_cast<int>(INT_MAX % multiple)
                                             : static_cast<int>(mb);
}

}  // namespace

void* alignedAlloc(size_t size) {
  char* raw = static_cast<char*>(std::malloc(size + 256));
  if (!raw) return nullptr;
  uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (base / kAlignment + 1) * kAlignment;
  // Guarantees room for the saved pointer. The gap is at most 128 + 7 bytes, well within the 256
  // extra. A base of 1000 gives 1024.
  if (aligned - base < sizeof(void*)) aligned += kAlignment;
  char* result = raw + (aligned - base);
  std::memcpy(result - sizeof(void*), &raw, sizeof raw);
  return result;
}

void alignedFree(void* block) {
  if (!block) return;
  void* raw = nullptr;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof raw);
  std::free(raw);
}

void* allocBytes(size_t size) { return std::malloc(size + 4); }

void* allocElements(size_t count, size_t size) { return std::malloc(count * size + 4); }

void freeBytes(void* block) { std::free(block); }

int totalPhysicalMemoryMB() { return roundedUpMB(plat::physicalMemoryBytes(), 16); }

int totalVirtualMemoryMB() { return roundedUpMB(plat::addressSpaceBytes(), 4); }

int availableMemoryMB() {
  uint64_t physical = plat::availablePhysicalBytes();
  uint64_t space = plat::addressSpaceBytes();
  uint64_t used = plat::usedAddressSpaceBytes();
  // Clamped at 0, since an unsigned difference would wrap to a huge figure.
  uint64_t freeSpace = space > used ? space - used : 0;
  return roundedUpMB(physical < freeSpace ? physical : freeSpace, 16);
}

int64_t workingSetMB() {
  int64_t bytes = plat::residentBytes();
  return bytes < 0 ? -1 : bytes / static_cast<int64_t>(kMB);
}

int workingSetText(char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  int64_t mb = workingSetMB();
  if (mb < 0) return 0;
  return formatText(buffer, size, "Working set: %lld MB", static_cast<long long>(mb)) < 0 ? 0 : 1;
}

}  // namespace TUtils

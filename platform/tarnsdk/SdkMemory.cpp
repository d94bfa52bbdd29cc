/*
 * Wraps malloc and free with one relaxed atomic count, raised for each block handed out and
 * lowered for each one given back, and builds the text and id-list copies on that same allocator.
 */
#include "SdkMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tarnsdk {

namespace {
std::atomic<long> g_live{0};
}

void* allocate(size_t byteCount) {
  // malloc(0) may return null, which callers would take for exhausted memory, so an empty request
  // still gets one byte.
  void* block = std::malloc(byteCount ? byteCount : 1);
  if (block) g_live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void release(void* block) {
  if (!block) return;
  g_live.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

long liveAllocations() { return g_live.load(std::memory_order_relaxed); }

char* allocateText(const std::string& text) {
  char* out = static_cast<char*>(allocate(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

int64_t* allocateIds(const std::vector<int64_t>& ids, size_t* count) {
  if (count) *count = 0;
  if (ids.empty()) return nullptr;
  auto* out = static_cast<int64_t*>(allocate(ids.size() * sizeof(int64_t)));
  if (!out) return nullptr;
  std::memcpy(out, ids.data(), ids.size() * sizeof(int64_t));
  if (count) *count = ids.size();
  return out;
}

}  // namespace tarnsdk

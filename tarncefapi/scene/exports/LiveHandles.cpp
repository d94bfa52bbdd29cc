#include "scene/exports/LiveHandles.h"

#include "plat/CountedLock.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace TarnCef {

namespace {

// Spread over shards by address, so that threads working with their own handles seldom meet at
// one mutex.
constexpr size_t kShards = 16;

struct Shard {
  std::mutex mutex;
  std::unordered_map<const void*, HandleFamily> live;
};

// Never destroyed: hosts may delete handles while the process exits.
Shard* allShards() {
  static Shard* shards = new Shard[kShards];
  return shards;
}

Shard& shardOf(const void* handle) {
  const auto address = reinterpret_cast<uintptr_t>(handle);
  return allShards()[(address >> 4) % kShards];
}

// Made as the library loads, and every fork takes the shards' mutexes: a forked child never finds
// one held by a thread it lacks.
[[maybe_unused]] const bool kShardsHeldAcrossForks = [] {
  for (size_t shard = 0; shard < kShards; ++shard)
    plat::holdAcrossForks(allShards()[shard].mutex, plat::ForkRank::kInner);
  return true;
}();

}  // namespace

void enlistHandle(const void* handle, HandleFamily family) {
  Shard& shard = shardOf(handle);
  std::lock_guard<std::mutex> guard(shard.mutex);
  shard.live[handle] = family;
}

bool isLiveHandle(const void* handle, HandleFamily family) noexcept {
  if (!handle) return false;
  try {
    Shard& shard = shardOf(handle);
    std::lock_guard<std::mutex> guard(shard.mutex);
    const auto found = shard.live.find(handle);
    return found != shard.live.end() && found->second == family;
  } catch (...) {
    return false;
  }
}

bool retireHandle(const void* handle, HandleFamily family) noexcept {
  if (!handle) return false;
  try {
    Shard& shard = shardOf(handle);
    std::lock_guard<std::mutex> guard(shard.mutex);
    const auto found = shard.live.find(handle);
    if (found == shard.live.end() || found->second != family) return false;
    shard.live.erase(found);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace TarnCef

#include "scene/exports/LiveHandles.h"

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

// Made on first use and never destroyed: hosts may delete handles while the process exits.
Shard& shardOf(const void* handle) {
  static Shard* shards = new Shard[kShards];
  const auto address = reinterpret_cast<uintptr_t>(handle);
  return shards[(address >> 4) % kShards];
}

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

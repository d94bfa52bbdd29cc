#include "scene/exports/LiveHandles.h"

#include "plat/ForkSafeMutex.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace TarnCef {

namespace {

// Spread over shards by address, so that threads working with their own handles seldom meet at
// one mutex.
constexpr size_t kShards = 16;

struct Shard {
  plat::ForkSafeMutex mutex;
  std::unordered_map<const void*, HandleFamily> live;
};

// Never destroyed: hosts may delete handles while the process exits.
Shard& shardOf(const void* handle) {
  static Shard* shards = new Shard[kShards];
  const auto address = reinterpret_cast<uintptr_t>(handle);
  return shards[(address >> 4) % kShards];
}

// Made as the library loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kShardsMadeAtLoad = (shardOf(nullptr), true);

}  // namespace

void enlistHandle(const void* handle, HandleFamily family) {
  Shard& shard = shardOf(handle);
  std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
  shard.live[handle] = family;
}

bool isLiveHandle(const void* handle, HandleFamily family) noexcept {
  if (!handle) return false;
  try {
    Shard& shard = shardOf(handle);
    std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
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
    std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
    const auto found = shard.live.find(handle);
    if (found == shard.live.end() || found->second != family) return false;
    shard.live.erase(found);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace TarnCef

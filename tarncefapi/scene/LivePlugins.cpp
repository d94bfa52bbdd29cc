#include "scene/LivePlugins.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace TarnCef {

namespace {

// Spread over shards by address, so that threads making plugins in their own scenes seldom meet at
// one mutex.
constexpr size_t kShards = 32;

struct Shard {
  std::mutex mutex;
  std::unordered_set<const void*> live;
};

// Made on first use and never destroyed: records may be released while the process exits.
Shard& shardOf(const void* plugin) {
  static Shard* shards = new Shard[kShards];
  const auto address = reinterpret_cast<uintptr_t>(plugin);
  return shards[(address >> 6) % kShards];
}

}  // namespace

void enlistPlugin(const Plugin* plugin) {
  Shard& shard = shardOf(plugin);
  std::lock_guard<std::mutex> guard(shard.mutex);
  shard.live.insert(plugin);
}

void retirePlugin(const Plugin* plugin) noexcept {
  Shard& shard = shardOf(plugin);
  std::lock_guard<std::mutex> guard(shard.mutex);
  shard.live.erase(plugin);
}

PluginRef acquireLivePlugin(const void* plugin) noexcept {
  if (!plugin) return PluginRef();
  try {
    Shard& shard = shardOf(plugin);
    std::lock_guard<std::mutex> guard(shard.mutex);
    if (shard.live.count(plugin) == 0) return PluginRef();
    // A record whose last reference is gone is being destroyed (its destructor waits for this
    // shard to retire it): it is no plugin any more.
    auto* record = const_cast<Plugin*>(static_cast<const Plugin*>(plugin));
    if (!record->tryAddRef()) return PluginRef();
    PluginRef held(record);
    record->release();  // the reference of tryAddRef; `held` keeps its own
    return held;
  } catch (...) {
    return PluginRef();
  }
}

}  // namespace TarnCef

#include "scene/LivePlugins.h"

#include "scene/ProbedTable.h"

#include "plat/ForkSafeMutex.h"

#include <cstdint>
#include <mutex>

namespace TarnCef {

namespace {

// Spread over shards by address, so that threads making plugins in their own scenes seldom meet at
// one mutex. Each shard keeps its addresses in one array of slots: enlisting and retiring a record
// touch a slot or two, not a node of their own somewhere on the heap.
constexpr size_t kShards = 32;

size_t hashOfAddress(const void* plugin) {
  // The shard already fixed some of the address's bits, and records lie at aligned addresses: every
  // bit of the address is mixed into the low bits the table reads.
  uint64_t x = reinterpret_cast<uintptr_t>(plugin);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return static_cast<size_t>(x);
}

struct AddressSlot {
  const void* plugin = nullptr;
  bool empty() const { return plugin == nullptr; }
  size_t hashValue() const { return hashOfAddress(plugin); }
};

struct Shard {
  plat::ForkSafeMutex mutex;
  ProbedTable<AddressSlot> live;

  AddressSlot* find(const void* plugin) {
    return live.find(hashOfAddress(plugin),
                     [plugin](const AddressSlot& slot) { return slot.plugin == plugin; });
  }
};

// Never destroyed: records may be released while the process exits.
Shard& shardOf(const void* plugin) {
  static Shard* shards = new Shard[kShards];
  const auto address = reinterpret_cast<uintptr_t>(plugin);
  return shards[(address >> 6) % kShards];
}

// Made as the library loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kShardsMadeAtLoad = (shardOf(nullptr), true);

}  // namespace

void enlistPlugin(const Plugin* plugin) {
  Shard& shard = shardOf(plugin);
  std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
  if (shard.find(plugin)) return;
  shard.live.add(hashOfAddress(plugin)).plugin = plugin;
}

void retirePlugin(const Plugin* plugin) noexcept {
  Shard& shard = shardOf(plugin);
  std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
  if (AddressSlot* slot = shard.find(plugin)) shard.live.remove(slot);
}

PluginRef acquireLivePlugin(const void* plugin) noexcept {
  if (!plugin) return PluginRef();
  try {
    Shard& shard = shardOf(plugin);
    std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
    if (!shard.find(plugin)) return PluginRef();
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

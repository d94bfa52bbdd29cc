#include "scene/LivePlugins.h"

#include "scene/PluginContainer.h"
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

namespace {

// The record when it is alive, under its shard's mutex; with its owner when asked for. `held` is
// the caller's, so that a reference given back on a failure is released after the mutex.
bool acquireLocked(const void* plugin, PluginRef& held, ContainerRef* owner) {
  Shard& shard = shardOf(plugin);
  std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
  if (!shard.find(plugin)) return false;
  // A record whose last reference is gone is being destroyed (its destructor waits for this
  // shard to retire it): it is no plugin any more.
  auto* record = const_cast<Plugin*>(static_cast<const Plugin*>(plugin));
  if (!record->tryAddRef()) return false;
  held = record;
  record->release();  // the reference of tryAddRef; `held` keeps its own
  if (!owner) return true;
  // The owner read here stays whole until its reference is taken: a container being destroyed
  // waits for this mutex (awaitOwnerReaders) before its memory goes.
  PluginContainer* container = record->owner();
  if (!container) return true;
  if (!container->tryAddRef()) return false;
  *owner = container;
  container->release();  // the reference of tryAddRef; `owner` keeps its own
  return true;
}

}  // namespace

PluginRef acquireLivePlugin(const void* plugin) noexcept {
  if (!plugin) return PluginRef();
  PluginRef held;
  try {
    if (acquireLocked(plugin, held, nullptr)) return held;
  } catch (...) {
  }
  return PluginRef();
}

PluginRef acquireLivePlugin(const void* plugin, ContainerRef& owner) noexcept {
  owner.reset();
  if (!plugin) return PluginRef();
  PluginRef held;
  try {
    if (acquireLocked(plugin, held, &owner)) return held;
  } catch (...) {
  }
  return PluginRef();
}

void awaitOwnerReaders() noexcept {
  for (size_t i = 0; i < kShards; ++i) {
    Shard& shard = shardOf(reinterpret_cast<const void*>(uintptr_t(i) << 6));
    std::lock_guard<plat::ForkSafeMutex> guard(shard.mutex);
  }
}

}  // namespace TarnCef

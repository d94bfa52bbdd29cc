// The entries of a plugin map by name in one flat hash table: a lookup reads one slot and the
// entry's own key, where the map's search compares names down the whole depth of its tree. The
// table views the map's keys and holds its iterators; the container keeps it in step with every
// entry that enters or leaves the map (a node keeps its key's address while it stays there).
#pragma once

#include "scene/CountedRef.h"
#include "scene/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class Plugin;

class PluginNameIndex {
 public:
  using Map = std::map<std::string, CountedRef<Plugin>>;

  // The entry of the name, or null when none is indexed.
  const Map::iterator* find(std::string_view name) const;
  // The same with the std::hash of the name at hand.
  const Map::iterator* find(std::string_view name, size_t nameHash) const;
  // Indexes an entry of the map; its name must not be indexed yet.
  void insert(Map::iterator entry);
  // The same with the std::hash of the entry's name at hand.
  void insert(Map::iterator entry, size_t nameHash);
  // Forgets the entry of the name (nothing when none is indexed).
  void erase(std::string_view name);
  // Forgets the entry, found by its identity: no name is compared (nothing when it is not
  // indexed).
  void erase(Map::iterator entry);
  // The same with the std::hash of the entry's name at hand.
  void erase(Map::iterator entry, size_t nameHash);
  // Asks the processor to bring in the slot a look-up of the name of this std::hash reads first.
  void prefetch(size_t nameHash) const {
    if (!slots_.empty()) prefetchLine(&slots_[homeOf(static_cast<uint64_t>(nameHash) | 1u)]);
  }
  void clear();
  // Makes room for `count` entries in all, so that they enter without the table growing.
  void reserve(size_t count);
  size_t size() const { return size_; }

 private:
  // An empty slot has the hash 0; stored hashes have their lowest bit set.
  struct Slot {
    uint64_t hash = 0;
    Map::iterator entry;
  };
  static uint64_t hashOf(std::string_view name);
  // The slot a probe for the stored hash starts at.
  size_t homeOf(uint64_t hash) const {
    return static_cast<size_t>(hash >> 1) & (slots_.size() - 1);
  }
  // The slot holding the name, or the empty slot that ends its probe.
  size_t slotOf(std::string_view name, uint64_t hash) const;
  void grow();
  // Moves the entries into a table of `slotCount` slots (a power of two).
  void rehash(size_t slotCount);
  // Empties the slot and moves later slots of its run back into the gap.
  void removeSlot(size_t hole);

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace TarnCef

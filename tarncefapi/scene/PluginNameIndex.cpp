/*
 * Implements an open-addressing hash table with linear probing over the entries of a plugin map.
 * Each used slot holds a name's hash and the map iterator, so a look-up touches the entry's key
 * only where the hashes agree. Insertion keeps at least half of the slots empty, which is what
 * ends every probe loop, and removal closes the gap it makes instead of leaving a marker. Slot
 * positions change on growth and on removal, so none may be kept across either.
 */
#include "scene/PluginNameIndex.h"

#include "scene/Plugin.h"

#include <functional>
#include <utility>

namespace TarnCef {

uint64_t PluginNameIndex::hashOf(std::string_view name) {
  // The set low bit keeps a real hash from being 0, the mark of an empty slot. It is the same in
  // every hash, so home slots are taken from the bits above it.
  return static_cast<uint64_t>(std::hash<std::string_view>()(name)) | 1u;
}

// Needs a non-empty table, since with no slots the mask would wrap around; look-ups and erasures
// by name return early at size 0, and insertion grows first.
size_t PluginNameIndex::slotOf(std::string_view name, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t slot = static_cast<size_t>(hash >> 1) & mask;
  while (slots_[slot].hash != 0 &&
         !(slots_[slot].hash == hash && slots_[slot].entry->first == name)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

const PluginNameIndex::Map::iterator* PluginNameIndex::find(std::string_view name) const {
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[slotOf(name, hashOf(name))];
  return slot.hash == 0 ? nullptr : &slot.entry;
}

const PluginNameIndex::Map::iterator* PluginNameIndex::find(std::string_view name,
                                                            size_t nameHash) const {
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[slotOf(name, static_cast<uint64_t>(nameHash) | 1u)];
  return slot.hash == 0 ? nullptr : &slot.entry;
}

void PluginNameIndex::insert(Map::iterator entry) {
  insert(entry, std::hash<std::string_view>()(entry->first));
}

// Growth comes before the slot is sought, because a rehash moves the slots. With 16 slots the
// eighth entry still fits (16 > 16 is false) and the ninth doubles the table.
void PluginNameIndex::insert(Map::iterator entry, size_t nameHash) {
  // At most half full, so that probes stay short.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = static_cast<uint64_t>(nameHash) | 1u;
  Slot& slot = slots_[slotOf(entry->first, hash)];
  if (slot.hash != 0) {
    // A name already indexed gets its iterator replaced and the size stays as it was.
    slot.entry = entry;
    return;
  }
  slot = Slot{hash, entry};
  ++size_;
}

void PluginNameIndex::erase(std::string_view name) {
  if (size_ == 0) return;
  const size_t hole = slotOf(name, hashOf(name));
  if (slots_[hole].hash != 0) removeSlot(hole);
}

void PluginNameIndex::erase(Map::iterator entry) {
  erase(entry, std::hash<std::string_view>()(entry->first));
}

void PluginNameIndex::erase(Map::iterator entry, size_t nameHash) {
  if (size_ == 0) return;
  const size_t mask = slots_.size() - 1;
  const uint64_t hash = static_cast<uint64_t>(nameHash) | 1u;
  size_t slot = static_cast<size_t>(hash >> 1) & mask;
  while (slots_[slot].hash != 0 && slots_[slot].entry != entry) slot = (slot + 1) & mask;
  if (slots_[slot].hash != 0) removeSlot(slot);
}

void PluginNameIndex::removeSlot(size_t hole) {
  const size_t mask = slots_.size() - 1;
  // Backward shift: each later slot of the run whose home lies at or before the hole moves into
  // it, so that no probe ever stops early at the freed slot.
  for (size_t next = (hole + 1) & mask; slots_[next].hash != 0; next = (next + 1) & mask) {
    const size_t home = static_cast<size_t>(slots_[next].hash >> 1) & mask;
    // Compares distances modulo the table size, so runs that wrap work too. With 16 slots, hole 15
    // and next 0, an entry whose home is 15 moves (1 >= 1), while one whose home is 0 stays (0 >=
    // 1 fails), as a probe for it starts past the hole.
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot();
  --size_;
}

void PluginNameIndex::clear() {
  slots_.clear();
  size_ = 0;
}

void PluginNameIndex::reserve(size_t count) {
  // Doubling from a power of two keeps the masks valid, and the table never shrinks here: a count
  // of 20 takes 16 slots to 64, as 40 exceeds 32.
  size_t slotCount = slots_.empty() ? 16 : slots_.size();
  while (count * 2 > slotCount) slotCount *= 2;
  if (slotCount != slots_.size()) rehash(slotCount);
}

void PluginNameIndex::grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

void PluginNameIndex::rehash(size_t slotCount) {
  std::vector<Slot> old(slotCount);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  // Names are already distinct, so the stored hashes are enough to place the entries and no key is
  // read.
  for (const Slot& slot : old) {
    if (slot.hash == 0) continue;
    size_t at = static_cast<size_t>(slot.hash >> 1) & mask;
    while (slots_[at].hash != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace TarnCef

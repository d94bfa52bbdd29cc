/*
 * An open-addressing hash table with linear probing, keyed by the record's address. The table size
 * stays a power of two and at most half the slots are filled, so each probe ends at an empty slot.
 */
#include "scene/PluginMarks.h"

namespace TarnCef {

PluginMarks::PluginMarks(size_t expected) {
  // The least power of two from 16 up that holds twice the expected count: 100 expected gives 256
  // slots.
  size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.assign(capacity, Slot());
}

size_t PluginMarks::slotOf(const Plugin* plugin) const {
  // Records are at least 16-byte aligned: the bits above spread over the table.
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(plugin)) >> 4;
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
}

std::pair<Plugin*, bool> PluginMarks::insert(Plugin* plugin) {
  // With 16 slots the ninth insert doubles the table, since 9 * 2 is above 16.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  size_t slot = slotOf(plugin);
  for (; slots_[slot].plugin != nullptr; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot].plugin == plugin) return {plugin, false};
  }
  slots_[slot] = Slot{plugin, size_};
  ++size_;
  return {plugin, true};
}

size_t PluginMarks::positionOf(const Plugin* plugin) const {
  for (size_t slot = slotOf(plugin); slots_[slot].plugin != nullptr;
       slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot].plugin == plugin) return slots_[slot].position;
  }
  return npos;
}

size_t PluginMarks::count(const Plugin* plugin) const { return positionOf(plugin) == npos ? 0 : 1; }

void PluginMarks::grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot());
  old.swap(slots_);
  // The slot depends on the table size, so entries are placed anew; their numbers go along
  // unchanged.
  for (const Slot& entry : old) {
    if (!entry.plugin) continue;
    size_t slot = slotOf(entry.plugin);
    while (slots_[slot].plugin != nullptr) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = entry;
  }
}

}  // namespace TarnCef

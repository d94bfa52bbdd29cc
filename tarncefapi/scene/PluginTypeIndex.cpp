#include "scene/PluginTypeIndex.h"

#include "scene/Plugin.h"

#include <utility>

namespace TarnCef {

size_t PluginTypeIndex::hashOf(const void* node) {
  // Nodes lie on the heap at aligned, often neighbouring addresses: the multiplication spreads
  // them over the whole table, and the high bits carry the spread.
  const uint64_t mixed =
      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 20);
}

PluginTypeIndex::Entries* PluginTypeIndex::entriesOf(const std::string& type, bool make) {
  if (lastType_ && *lastType_ == type) return lastEntries_;
  auto found = types_.find(type);
  if (found == types_.end()) {
    if (!make) return nullptr;
    found = types_.try_emplace(type).first;
  }
  // A node of the hash map keeps its address while it stays in the map.
  lastType_ = &found->first;
  lastEntries_ = &found->second;
  return lastEntries_;
}

void PluginTypeIndex::insert(Map::iterator entry, const std::string& kind, size_t nameHash) {
  const void* node = &*entry;
  Entries& entries = *entriesOf(kind, true);
  Position& position = entries.positions.add(hashOf(node));
  position.node = node;
  position.at = entries.list.size();
  entries.list.push_back({entry, nameHash, node});
}

void PluginTypeIndex::erase(Map::iterator entry, const std::string& kind) {
  Entries* entries = entriesOf(kind, false);
  if (!entries) return;
  const void* node = &*entry;
  Position* position = entries->positions.find(
      hashOf(node), [node](const Position& held) { return held.node == node; });
  if (!position) return;
  entries->list[position->at].node = nullptr;
  entries->positions.remove(position);
  if (++entries->holes * 2 > entries->list.size()) closeGaps(*entries);
}

void PluginTypeIndex::closeGaps(Entries& entries) {
  size_t kept = 0;
  for (const Held& held : entries.list) {
    if (!held.node) continue;
    entries.positions
        .find(hashOf(held.node),
              [&held](const Position& position) { return position.node == held.node; })
        ->at = kept;
    entries.list[kept++] = held;
  }
  entries.list.resize(kept);
  entries.holes = 0;
}

void PluginTypeIndex::clear() {
  types_.clear();
  lastType_ = nullptr;
  lastEntries_ = nullptr;
}

void PluginTypeIndex::swap(PluginTypeIndex& other) noexcept {
  // The hash maps' nodes change owners with their contents, and the kept pointers with them.
  types_.swap(other.types_);
  std::swap(lastType_, other.lastType_);
  std::swap(lastEntries_, other.lastEntries_);
}

}  // namespace TarnCef

// The entries of a plugin map by a text of their records, the type (or, in a second index, the
// class): deleting every plugin of a type takes that type's entries at once, and finding the
// plugins of a type or a class reads those entries alone, instead of walking the whole map (and
// reading every record of every other kind on the way). Each entry is held with the std::hash of
// its name, worked out once as it entered, for the deletion to use instead of hashing the name
// again. Within a kind the entries are in the order they entered.
//
// The container keeps the index in step with every entry that enters or leaves its map, as it
// does the name index, giving the record's text each time; an entry whose record is null is not
// indexed. A record's type never changes; its class changes only in the upgrade of an older file,
// and the record's owner then moves its entries (PluginContainer::recordClassChanged).
#pragma once

#include "scene/PluginNameIndex.h"
#include "scene/ProbedTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace TarnCef {

class PluginTypeIndex {
 public:
  using Map = PluginNameIndex::Map;

  PluginTypeIndex() = default;
  PluginTypeIndex(const PluginTypeIndex&) = delete;
  PluginTypeIndex& operator=(const PluginTypeIndex&) = delete;

  // Indexes an entry of the map whose record is not null under the record's text (its type or
  // class), with the std::hash of its name; the entry must not be indexed yet.
  void insert(Map::iterator entry, const std::string& kind, size_t nameHash);
  // Forgets an entry indexed under the text (nothing when it is not indexed there).
  void erase(Map::iterator entry, const std::string& kind);
  // Calls visit(entry) for every entry of the kind, in the order they entered. The visit must not
  // change the index.
  template <typename Visit>
  void forEach(const std::string& kind, Visit visit) {
    Entries* entries = entriesOf(kind, false);
    if (!entries) return;
    for (const Held& held : entries->list) {
      if (held.node) visit(held.entry);
    }
  }
  // Calls visit(entry, nameHash) for every entry of the kind, in the order they entered (the
  // order their nodes mostly lie in memory, which a deletion then reads and frees), then forgets
  // them all at once, keeping the kind's tables for the entries to come (freeing a large block
  // while the records just freed lie in the allocator's lists makes it gather them all up). The
  // visit must not change the index.
  template <typename Visit>
  void takeEach(const std::string& type, Visit visit) {
    Entries* entries = entriesOf(type, false);
    if (!entries || entries->list.size() == entries->holes) return;
    for (const Held& held : entries->list) {
      if (held.node) visit(held.entry, held.nameHash);
    }
    entries->list.clear();
    entries->holes = 0;
    entries->positions.removeWhere([](const Position&) { return true; });
  }
  // The number of entries of the kind.
  size_t countOf(const std::string& type) {
    const Entries* entries = entriesOf(type, false);
    return entries ? entries->list.size() - entries->holes : 0;
  }
  void clear();
  void swap(PluginTypeIndex& other) noexcept;

 private:
  // An entry with the hash of its name; a node of null marks an entry that left.
  struct Held {
    Map::iterator entry;
    size_t nameHash = 0;
    const void* node = nullptr;
  };
  // Where in the list an entry stands, by the address of its node; an empty slot has none.
  struct Position {
    const void* node = nullptr;
    size_t at = 0;
    bool empty() const { return node == nullptr; }
    size_t hashValue() const { return hashOf(node); }
  };
  // The entries of one type in the order they entered, with the places of those still there; the
  // list closes its gaps once they are half of it.
  struct Entries {
    std::vector<Held> list;
    ProbedTable<Position> positions;
    size_t holes = 0;
  };
  static size_t hashOf(const void* node);
  // The entries of the type; made when `make` and missing, else null when missing. The last type
  // asked for is kept, as entries come in runs of one type.
  Entries* entriesOf(const std::string& type, bool make);
  // Closes the gaps of entries that left, keeping the order of the others.
  static void closeGaps(Entries& entries);

  std::unordered_map<std::string, Entries> types_;
  // The last type asked for (its key in types_) and its entries, or null.
  const std::string* lastType_ = nullptr;
  Entries* lastEntries_ = nullptr;
};

}  // namespace TarnCef

// The plugins of a container that refer to a name: kept beside the references themselves, so that
// deleting or renaming a plugin visits the plugins that name it (or a child of it) instead of every
// plugin of the scene.
//
// The index holds, for every record in the container's map, the names its reference entries gave
// when it was last read (a list value item by item; empty values left out), and for every such
// name, and for every parent name of such a name ("/a" and "/a/b" for "/a/b/c"), the records that
// gave it: two hash look-ups answer for a name and everything below it, whatever the scene's size.
// A record the container makes or writes itself is read as it is made or written; records whose
// values may have changed otherwise are read again when the index is next asked (settle):
// - a record the container owns tells it when its maps are handed out for writing or its class
//   changes (Plugin::noteValuesChanged); it is then pending until the next settle;
// - a record the container holds but does not own (a preview scene shares the active scene's
//   records, whose values change under the owner's lock) is read again at every settle.
// The answer is a superset: a record may be listed that no longer names the plugin (the rewrite
// then leaves it unchanged), never one missing that does. The container holds its lock around
// every call and keeps the index in step with every entry that enters or leaves its map.
#pragma once

#include "scene/CriticalSectionLock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TarnCef {

class Plugin;

class ReferrerIndex {
 public:
  // An entry of the record entered the map; owned tells whether the container owns it.
  void entered(Plugin& record, bool owned);
  // An entry of the record left the map: once its last one has, it is forgotten.
  void left(Plugin& record);
  // An owned record's maps may have changed: it is read again at the next settle.
  void changed(Plugin& record);
  // An owned record's maps are whole as they stand (no one else was handed them for writing since
  // it was last read): it is read now rather than at the next settle, so that building a scene
  // record by record leaves no backlog for the first question to read.
  void readNow(const CriticalSectionLock& held, Plugin& record);
  // Forgets everything (the map was emptied at once).
  void clear();
  void swap(ReferrerIndex& other) noexcept;

  // Appends, once each, the indexed records whose references name the name or lie below it
  // ("/a/b" below "/a"), after reading again what changed.
  void referrersOf(const CriticalSectionLock& held, std::string_view name,
                   std::vector<Plugin*>& out);
  // The same for several names at once.
  void referrersOf(const CriticalSectionLock& held, const std::vector<std::string_view>& names,
                   std::vector<Plugin*>& out);

  // For tests: the records that name the name or lie below it, after a settle, and the number of
  // records indexed.
  std::vector<Plugin*> referrersForTest(const CriticalSectionLock& held, std::string_view name) {
    std::vector<Plugin*> out;
    referrersOf(held, name, out);
    return out;
  }
  size_t recordCount() const { return records_.size(); }
  // For tests: the owned records waiting to be read again at the next settle.
  size_t pendingCount() const { return pending_.size(); }

 private:
  // The records that give one name, with how many of each record's entries (or list items) do: the
  // first in place (most names have one giver), a short list while few records do, a hash map
  // once many do (a texture most materials share), so that adding or removing one record never
  // walks the others.
  class Givers {
   public:
    void add(Plugin* record);
    // One giving fewer; the record leaves at zero. The record gives the name.
    void remove(Plugin* record);
    bool empty() const { return many_ ? many_->empty() : first_ == nullptr; }
    template <typename Visit>
    void forEach(Visit visit) const {
      if (many_) {
        for (const auto& given : *many_) visit(given.first);
        return;
      }
      if (first_) visit(first_);
      for (const auto& given : few_) visit(given.first);
    }

   private:
    static constexpr size_t kFewest = 8;
    // The first giver and its count; the others follow in few_ (empty while first_ is null).
    Plugin* first_ = nullptr;
    uint32_t firstCount_ = 0;
    std::vector<std::pair<Plugin*, uint32_t>> few_;
    std::unique_ptr<std::unordered_map<Plugin*, uint32_t>> many_;
  };
  // Name -> its givers. The entries stay where they are while the map grows, so records keep
  // pointers to them.
  using GiversByName = std::unordered_map<std::string, Givers>;
  // One name the record gave, in one of the two maps: once per entry or list item giving it
  // exactly, and once per parent name ("/a" and "/a/b" for "/a/b/c") under which it lies.
  struct Link {
    GiversByName* map;
    GiversByName::value_type* entry;
  };
  struct Record {
    uint32_t entries = 0;
    // The links of the names the record gave when last read.
    std::vector<Link> links;
  };

  // Reads the pending and the shared records again.
  void settle(const CriticalSectionLock& held);
  // Drops the record's links and links the names its maps give now.
  void reread(const CriticalSectionLock& held, Plugin& record, Record& state);
  void link(GiversByName& map, std::string_view name, Plugin& record, Record& state);
  void unlink(Plugin& record, Record& state);
  void appendReferrers(std::string_view name, std::unordered_set<Plugin*>& seen,
                       std::vector<Plugin*>& out) const;

  // The names given exactly, and the parent names of the names given.
  GiversByName named_;
  GiversByName below_;
  std::unordered_map<Plugin*, Record> records_;
  std::unordered_set<Plugin*> pending_;
  std::unordered_set<Plugin*> shared_;
};

}  // namespace TarnCef

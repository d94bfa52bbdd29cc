// The plugins of a container that refer to a name: kept beside the references themselves, so that
// deleting or renaming a plugin visits the plugins that name it (or a child of it) instead of every
// plugin of the scene.
//
// The index holds, for every record in the container's map, the names its reference entries gave
// when it was last read (a list value item by item; empty values left out), and for every such
// name the records that gave it. Records whose values may have changed since are read again when
// the index is next asked (settle), not at every write:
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
#include <functional>
#include <set>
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

 private:
  // One name as one record gives it, with how many of the record's entries (or list items) do.
  struct Link {
    std::string name;
    Plugin* referrer;
    mutable uint32_t count;
  };
  using LinkKey = std::pair<std::string_view, const Plugin*>;
  struct LinkOrder {
    using is_transparent = void;
    static LinkKey key(const Link& link) { return {link.name, link.referrer}; }
    static LinkKey key(const LinkKey& key) { return key; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      const LinkKey left = key(a);
      const LinkKey right = key(b);
      if (left.first != right.first) return left.first < right.first;
      return std::less<const Plugin*>()(left.second, right.second);
    }
  };
  using Links = std::set<Link, LinkOrder>;
  struct Record {
    uint32_t entries = 0;
    // The links of the names the record gave when last read, a link once per entry or list item
    // giving its name.
    std::vector<Links::const_iterator> links;
  };

  // Reads the pending and the shared records again.
  void settle(const CriticalSectionLock& held);
  // Drops the record's links and links the names its maps give now.
  void reread(const CriticalSectionLock& held, Plugin& record, Record& state);
  void unlink(Record& state);
  void appendReferrers(std::string_view name, std::unordered_set<Plugin*>& seen,
                       std::vector<Plugin*>& out) const;

  Links links_;
  std::unordered_map<Plugin*, Record> records_;
  std::unordered_set<Plugin*> pending_;
  std::unordered_set<Plugin*> shared_;
};

}  // namespace TarnCef

// The reach of a purge: which of its candidates the plugins outside the set still refer to,
// directly, through other plugins, or through candidates that are themselves referred to.
//
// One walk of the container's map. Every plugin outside the set is a root whose references are
// followed. A plugin outside the set that a root names is a root of its own, visited in its turn,
// so the walk goes on from a named plugin only when it is a candidate: each plugin's references are
// read once, and no mark is kept for the plugins outside the set. A candidate reached while the
// container holds it under another name than its own (or not at all) passes the reach on to the
// plugin its own name finds.
//
// The walk keeps every non-empty reference value it reads, so that clearing the references to the
// plugins the purge takes reads those values again instead of every remaining plugin.
//
// The caller holds the container's lock for the life of the object, and the map does not change
// meanwhile.
#pragma once

#include "scene/ClassSummaryCache.h"
#include "scene/CriticalSectionLock.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMarks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class PurgeReach {
 public:
  // An entry that holds a candidate.
  struct HeldEntry {
    PluginContainer::PluginMap::const_iterator entry;
    size_t position;  // the candidate's, in candidates()
  };
  // A non-empty reference value the walk read, with the plugin entry it was read from: a plugin
  // outside the set by the key of its entry, or a candidate by its position.
  struct ReadValue {
    std::string* value;
    const std::string* rootKey;  // null for a candidate
    size_t position;             // PluginMarks::npos for a plugin outside the set
    bool isList;
    bool layered;  // of a "BRDFLayered", whose cleared references read "0"
  };

  // Walks the container for the candidates (a record given twice counts once).
  PurgeReach(const CriticalSectionLock& held, const PluginContainer& container,
             const std::vector<Plugin*>& candidates);

  // The distinct candidates, in the order first given; a position is an index into this list.
  const std::vector<Plugin*>& candidates() const { return members_; }
  // The candidate's position, or PluginMarks::npos for a record that is not one.
  size_t positionOf(const Plugin* plugin) const { return positions_.positionOf(plugin); }
  bool reached(size_t position) const { return (state_[position] & kReached) != 0; }
  // The entries holding a candidate under its own name, in the map's order.
  const std::vector<HeldEntry>& heldHere() const { return heldHere_; }
  // The entries holding a candidate under another name than its own, in the map's order.
  const std::vector<HeldEntry>& heldElsewhere() const { return heldElsewhere_; }
  // Every non-empty reference value of the plugins outside the set and of the candidates reached.
  const std::vector<ReadValue>& readValues() const { return readValues_; }

 private:
  enum : uint8_t { kHeldHere = 1, kReached = 2 };

  // Reads the references of the plugin and of every candidate they newly reach.
  void walkFrom(Plugin& plugin, const std::string& key);
  // Reads the references of the pending candidates, and of those they newly reach, to the end.
  void readPending();
  // The key of a plugin outside the set, or null with the position of a candidate.
  void readReferences(Plugin& plugin, const std::string* rootKey, size_t position);
  void reachName(std::string_view name);
  void reach(size_t position);

  const CriticalSectionLock& held_;
  const PluginContainer& container_;
  const PluginContainer::PluginMap::const_iterator end_;
  std::vector<Plugin*> members_;
  PluginMarks positions_;
  std::vector<uint8_t> state_;
  std::vector<HeldEntry> heldHere_;
  std::vector<HeldEntry> heldElsewhere_;
  std::vector<ReadValue> readValues_;
  // Candidates reached whose references are still to be read.
  std::vector<size_t> pending_;
  // Once the map is walked: candidates reached that are not held under their own names, whose
  // names are still to be followed.
  bool followNames_ = false;
  std::vector<size_t> byName_;
  ClassSummaryCache summaries_;
  std::vector<std::string> listItems_;
};

}  // namespace TarnCef

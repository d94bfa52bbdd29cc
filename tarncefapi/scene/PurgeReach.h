// The reach of a purge: which of its candidates the plugins outside the set still refer to,
// directly, through other plugins, or through candidates that are themselves referred to.
//
// The container's referrer index answers for the plugins outside the set: a candidate is reached
// when a plugin outside the set gives the key of an entry that holds it (a plugin outside the set
// that such a plugin names is itself outside the set, so the reach through it is told the same
// way); a frame that its parent links to as its own ("<holder>/<key>", a link the index leaves
// out) is reached through its parent by name. From the candidates reached, their own references
// are followed, so that each candidate's references are read at most once and no other plugin's
// are read at all. A candidate reached while the container holds it under another name than its
// own (or not at all) passes the reach on to the plugin its own name finds.
//
// The entries that hold the candidates are found by their names when each candidate is held once,
// under its own name (the index counts each record's entries); otherwise by one walk of the map.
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

class ReferrerIndex;

class PurgeReach {
 public:
  // An entry that holds a candidate.
  struct HeldEntry {
    PluginContainer::PluginMap::const_iterator entry;
    size_t position;  // the candidate's, in candidates()
    size_t hash;      // the std::hash of the entry's key; 0 when not worked out
  };
  // What the caller found of a candidate by its name: the entry holding it under that name and
  // the name's std::hash.
  using FoundByName = PluginContainer::NamedEntry;

  // Finds the reach of the candidates (a record given twice counts once); `referrers` is the
  // container's index, read again first where anything changed. `found`, when given, holds what
  // was found of each candidate (in the order of `candidates`) by its name.
  PurgeReach(const CriticalSectionLock& held, const PluginContainer& container,
             ReferrerIndex& referrers, const std::vector<Plugin*>& candidates,
             const std::vector<FoundByName>* found = nullptr);

  // The distinct candidates, in the order first given; a position is an index into this list.
  const std::vector<Plugin*>& candidates() const { return members_; }
  // The candidate's position, or PluginMarks::npos for a record that is not one.
  size_t positionOf(const Plugin* plugin) const { return positions_.positionOf(plugin); }
  bool reached(size_t position) const { return (state_[position] & kReached) != 0; }
  // The entries holding a candidate under its own name, in the map's order.
  const std::vector<HeldEntry>& heldHere() const { return heldHere_; }
  // The entries holding a candidate under another name than its own, in the map's order.
  const std::vector<HeldEntry>& heldElsewhere() const { return heldElsewhere_; }

 private:
  enum : uint8_t { kHeldHere = 1, kReached = 2 };

  // Fills heldHere_ and heldElsewhere_; `found` as given to the constructor, `given` the place in
  // it of each member.
  void findHeldEntries(ReferrerIndex& referrers, const std::vector<FoundByName>* found,
                       const std::vector<size_t>& given);
  // Reads the references of the pending candidates, and of those they newly reach, to the end.
  void readPending(ReferrerIndex& referrers);
  // Reads the references of a candidate (none when the index knows it names nothing).
  void readReferences(ReferrerIndex& referrers, Plugin& plugin);
  // Whether the name is that of a frame its parent, a plugin outside the set, links to as its own.
  bool isOwnFrameOfOutsider(const std::string& frameName) const;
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
  // Candidates reached whose references are still to be read.
  std::vector<size_t> pending_;
  // Once the plugins outside the set are told: candidates reached that are not held under their
  // own names, whose names are still to be followed.
  bool followNames_ = false;
  std::vector<size_t> byName_;
  ClassSummaryCache summaries_;
  std::vector<std::string> listItems_;
};

}  // namespace TarnCef

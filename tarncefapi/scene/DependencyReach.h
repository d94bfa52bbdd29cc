// What one plugin reaches through its references (directly or not), for the walks that take, below
// each plugin they enter, the plugin of least name that it reaches and that is still open, again
// and again: the transfer of a plugin into a renderer (open: the renderer lacks it) and the tnmat
// writer (open: not written yet). The references are walked once; the plugins are grouped into
// their reference cycles, and each group remembers the least open plugin below it, found again
// only when that one is closed (plugins are only ever closed, so a remembered one that is still
// open is still the least).
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/Plugin.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace TarnCef {

class PluginContainer;

class DependencyReach {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Walks from the root (node 0) through the references, leaving out the plugins of `beyond`
  // (everything they reach is closed already) unless it is the root, which then reaches
  // nothing.
  // The plugins for which `closedAtStart` is true (for a transfer: those the renderer holds, those
  // never created) are closed before anything is asked.
  DependencyReach(PluginContainer& scene, const CriticalSectionLock& held, Plugin* root,
                  const std::unordered_set<const Plugin*>& beyond,
                  const std::function<bool(const Plugin&)>& closedAtStart);

  size_t size() const { return plugins_.size(); }
  Plugin* plugin(uint32_t node) const { return plugins_[node]; }

  // A plugin entered (or, for a transfer, found in the renderer or never to be created): no longer
  // open.
  void close(uint32_t node) { closed_[node] = true; }
  bool isOpen(uint32_t node) const { return !closed_[node]; }
  // The open node of least name among those the node reaches (its own cycle included), or kNone.
  uint32_t leastOpenBelow(uint32_t node) { return leastOpen(group_[node]); }
  // The open nodes the node reaches, in name order, walked anew; the walk does not go on through
  // finished nodes.
  std::vector<uint32_t> openBelowByName(uint32_t node) const;
  // A node whose walk is done: everything it reaches is closed.
  void finish(uint32_t node) { finished_[node] = true; }
  // Candidates dropped so far by leastOpenBelow: the work its answers cost.
  uint64_t steps() const { return steps_; }

 private:
  struct Candidate {
    uint32_t rank;  // position in name order
    uint32_t node;
    uint32_t group;  // the group below that named it, or kNone for a member of the group
  };
  // The heap order: the least rank on top.
  static bool later(const Candidate& a, const Candidate& b);
  void findGroups();
  uint32_t leastOpen(uint32_t group);

  std::vector<Plugin*> plugins_;
  std::vector<std::vector<uint32_t>> references_;
  std::vector<uint32_t> byName_;
  std::vector<uint32_t> rank_;
  std::vector<uint32_t> group_;
  // Per group: a heap of candidates, the least rank on top.
  std::vector<std::vector<Candidate>> candidates_;
  std::vector<bool> closed_;
  std::vector<bool> finished_;
  uint64_t steps_ = 0;
};

}  // namespace TarnCef

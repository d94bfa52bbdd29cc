// What one plugin reaches through its references (directly or not), for the walks that take, below
// each plugin they enter, the plugin of least name that it reaches and that is still open, again
// and again: the transfer of a plugin into a renderer (open: the renderer lacks it) and the tnmat
// writer (open: not written yet). The references are walked once; the plugins are grouped into
// their reference cycles, and each group remembers the least open plugin below it, found again
// only when that one is closed (plugins are only ever closed, so a remembered one that is still
// open is still the least).
//
// A transfer also meets plugins the renderer refuses to create: they stay missing, so every later
// plugin whose walk passes them tries them again. A refused plugin is closed like the others (the
// walk still goes on through it), and each group also knows the refused plugins it reaches, so a
// walk takes those from a short list of its own instead of walking its whole reach again.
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

// What the walks of one operation learned about the plugins they finished: everything a finished
// plugin reaches is closed, apart from the plugins listed for it in `openBelow` (for a transfer:
// the refused plugins it reaches, itself included when it was refused).
struct FinishedReach {
  std::unordered_set<const Plugin*> done;
  std::unordered_map<const Plugin*, std::vector<Plugin*>> openBelow;
};

class DependencyReach {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Walks from the root (node 0) through the references. The walk does not go on through the
  // finished plugins of `finished`: one whose `openBelow` list is empty is left out (the root then
  // reaches nothing), one with a list takes the place of its whole reach with a reference to each
  // plugin of the list (itself left out).
  // The plugins for which `closedAtStart` is true (for a transfer: those the renderer holds, those
  // never created) are closed before anything is asked.
  DependencyReach(PluginContainer& scene, const CriticalSectionLock& held, Plugin* root,
                  const FinishedReach& finished,
                  const std::function<bool(const Plugin&)>& closedAtStart);

  size_t size() const { return plugins_.size(); }
  Plugin* plugin(uint32_t node) const { return plugins_[node]; }
  // The node's position in name order.
  uint32_t rank(uint32_t node) const { return rank_[node]; }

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

  // A node whose creation the renderer refused: closed, and listed as refused for every node that
  // reaches it. Each refusal is numbered in the order they come.
  void refuse(uint32_t node);
  // A refused node created after all: no longer refused (it stays closed).
  void accept(uint32_t node) { refused_[node] = false; }
  bool isRefused(uint32_t node) const { return refused_[node]; }
  size_t refusals() const { return refusals_.size(); }
  // The node of a refusal by its number.
  uint32_t refusal(size_t number) const { return refusals_[number]; }
  // Whether the node reaches the node of the refusal (its own cycle included).
  bool reachesRefusal(uint32_t node, size_t number) const;
  // The refused nodes the node reaches (its own cycle included), in the order of their refusals.
  std::vector<uint32_t> refusedBelow(uint32_t node) const;

  // Records the nodes in `finished`, once the walk from the root is done (everything the root
  // reaches is closed), each with the refused nodes it reaches.
  void recordFinished(FinishedReach& finished) const;

 private:
  struct Candidate {
    uint32_t rank;  // position in name order
    uint32_t node;
    uint32_t group;  // the group below that named it, or kNone for a member of the group
  };
  // The heap order: the least rank on top.
  static bool later(const Candidate& a, const Candidate& b);
  uint32_t addNode(Plugin* plugin, std::unordered_map<const Plugin*, uint32_t>& nodeOf,
                   bool& added);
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

  // Refusals: their nodes in order, whether a node is refused, and per group the refusals it
  // reaches as bits by number (empty for a group that reaches none).
  std::vector<uint32_t> refusals_;
  std::vector<bool> refused_;
  std::vector<std::vector<uint64_t>> refusedBits_;
  // Per group, the groups that refer to it (made at the first refusal).
  std::vector<std::vector<uint32_t>> referrers_;
};

}  // namespace TarnCef

/*
 * Numbers the plugins reachable from a root, gathers them into reference cycles and answers which
 * open one comes first by name. The constructor records the references and the name ranks and
 * marks what is closed from the start; findGroups then builds one heap of candidates per cycle
 * from that state. Afterwards the caller closes nodes, and leastOpen repairs a heap only when its
 * top turns out to be closed. openBelowByName uses no heap and searches the recorded references
 * instead.
 */
#include "scene/DependencyReach.h"

#include "scene/PluginContainer.h"

#include <algorithm>

namespace TarnCef {

DependencyReach::DependencyReach(PluginContainer& scene, const CriticalSectionLock& held,
                                 Plugin* root, const std::unordered_set<const Plugin*>& beyond,
                                 const std::function<bool(const Plugin&)>& closedAtStart) {
  std::unordered_map<const Plugin*, uint32_t> nodeOf;
  plugins_.push_back(root);
  references_.emplace_back();
  nodeOf.emplace(root, 0);
  const bool rootBeyond = beyond.count(root) != 0;
  PluginContainer::PluginList referenced;
  // The list is also the queue: targets appended below are visited by this same loop, and a node's
  // number is its position in the list.
  for (uint32_t node = 0; node < plugins_.size() && !rootBeyond; ++node) {
    referenced.clear();
    scene.getReferencedPlugins(held, *plugins_[node], referenced);
    for (Plugin* target : referenced) {
      if (beyond.count(target) != 0) continue;
      const auto [entry, added] = nodeOf.emplace(target, static_cast<uint32_t>(plugins_.size()));
      if (added) {
        plugins_.push_back(target);
        references_.emplace_back();
      }
      references_[node].push_back(entry->second);
    }
  }
  const uint32_t count = static_cast<uint32_t>(plugins_.size());
  byName_.resize(count);
  for (uint32_t i = 0; i < count; ++i) byName_[i] = i;
  std::sort(byName_.begin(), byName_.end(),
            [this](uint32_t a, uint32_t b) { return plugins_[a]->name() < plugins_[b]->name(); });
  rank_.resize(count);
  // The inverse of byName_: for nodes 0, 1, 2 named c, a, b, byName_ is 1, 2, 0 and rank_ is 2, 0,
  // 1.
  for (uint32_t i = 0; i < count; ++i) rank_[byName_[i]] = i;
  closed_.assign(count, false);
  finished_.assign(count, false);
  // The root stays open without being asked about. This has to come before findGroups, which reads
  // closed_ to fill the heaps.
  for (uint32_t i = 1; i < count; ++i) closed_[i] = closedAtStart(*plugins_[i]);
  findGroups();
}

// Tarjan's strongly connected components without recursion; a group is complete only after every
// group it reaches, so each group's candidates are gathered from finished groups.
void DependencyReach::findGroups() {
  const uint32_t count = static_cast<uint32_t>(plugins_.size());
  group_.assign(count, kNone);
  std::vector<uint32_t> index(count, kNone), low(count, 0), stack;
  std::vector<bool> onStack(count, false);
  std::vector<std::pair<uint32_t, uint32_t>> path;  // node, next reference to look at
  uint32_t nextIndex = 0;
  for (uint32_t start = 0; start < count; ++start) {
    if (index[start] != kNone) continue;
    path.emplace_back(start, 0);
    index[start] = low[start] = nextIndex++;
    stack.push_back(start);
    onStack[start] = true;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      if (next < references_[node].size()) {
        // node and next refer into path, so next moves on before the emplace_back below can
        // reallocate it, and neither is used after that.
        const uint32_t target = references_[node][next++];
        if (index[target] == kNone) {
          index[target] = low[target] = nextIndex++;
          stack.push_back(target);
          onStack[target] = true;
          path.emplace_back(target, 0);
        } else if (onStack[target]) {
          // A target already off the stack belongs to a finished group and cannot lie on a cycle
          // with this node.
          low[node] = std::min(low[node], index[target]);
        }
        continue;
      }
      const uint32_t done = node;
      path.pop_back();
      if (!path.empty()) low[path.back().first] = std::min(low[path.back().first], low[done]);
      // This node leads back to an earlier one, so it stays on the stack until that node's group
      // is taken off.
      if (low[done] != index[done]) continue;
      const uint32_t group = static_cast<uint32_t>(candidates_.size());
      candidates_.emplace_back();
      std::vector<uint32_t> members;
      for (uint32_t member = kNone; member != done;) {
        member = stack.back();
        stack.pop_back();
        onStack[member] = false;
        group_[member] = group;
        members.push_back(member);
      }
      auto& heap = candidates_[group];
      for (uint32_t member : members) {
        if (!closed_[member]) heap.push_back({rank_[member], member, kNone});
        for (uint32_t target : references_[member]) {
          const uint32_t below = group_[target];
          if (below == group) continue;
          // The group below was finished earlier, so its heap is ready; asking it adds no group,
          // which keeps the reference to this heap valid.
          const uint32_t least = leastOpen(below);
          if (least != kNone) heap.push_back({rank_[least], least, below});
        }
      }
      std::make_heap(heap.begin(), heap.end(), later);
    }
  }
}

bool DependencyReach::later(const Candidate& a, const Candidate& b) { return a.rank > b.rank; }

// A closed candidate that a group below named is replaced by that group's least open node, which
// may need the group below that one first, and so on down a long run of groups: the groups waiting
// for the answer of the group below them are kept on a list, not the stack.
uint32_t DependencyReach::leastOpen(uint32_t group) {
  struct Waiting {
    uint32_t group;
    uint32_t below;
  };
  std::vector<Waiting> waiting;
  uint32_t at = group;
  for (;;) {
    auto& heap = candidates_[at];
    uint32_t least = kNone;
    bool asked = false;
    while (!heap.empty()) {
      const Candidate top = heap.front();
      // An open top stays in the heap for the next call. Closing nodes can only raise a group's
      // least rank, so an outdated entry surfaces before its replacement would and hides no
      // smaller open node.
      if (!closed_[top.node]) {
        least = top.node;
        break;
      }
      std::pop_heap(heap.begin(), heap.end(), later);
      heap.pop_back();
      ++steps_;
      if (top.group == kNone) continue;
      // Say this group holds c (rank 2) and was given b (rank 1) by a cycle of b and d (rank 3).
      // Once b is closed, it is dropped here and the cycle is asked; that drops b too and answers
      // d, which is pushed here, and c becomes the answer after two steps.
      waiting.push_back({at, top.group});
      at = top.group;
      asked = true;
      break;
    }
    if (asked) continue;
    if (waiting.empty()) return least;
    const Waiting answered = waiting.back();
    waiting.pop_back();
    at = answered.group;
    // Nothing below is open any more, and nodes do not reopen, so the dropped entry needs no
    // replacement.
    if (least == kNone) continue;
    auto& above = candidates_[at];
    above.push_back({rank_[least], least, answered.below});
    std::push_heap(above.begin(), above.end(), later);
  }
}

std::vector<uint32_t> DependencyReach::openBelowByName(uint32_t node) const {
  std::vector<bool> seen(plugins_.size(), false);
  std::vector<uint32_t> next{node}, open;
  seen[node] = true;
  while (!next.empty()) {
    const uint32_t at = next.back();
    next.pop_back();
    // The starting node is left out even while it is open, whereas leastOpen may name it.
    if (!closed_[at] && at != node) open.push_back(at);
    if (finished_[at] && at != node) continue;
    for (uint32_t target : references_[at]) {
      if (seen[target]) continue;
      seen[target] = true;
      next.push_back(target);
    }
  }
  std::sort(open.begin(), open.end(),
            [this](uint32_t a, uint32_t b) { return rank_[a] < rank_[b]; });
  return open;
}

}  // namespace TarnCef

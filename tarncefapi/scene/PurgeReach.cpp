/*
 * Works out at construction which candidates of a purge are still in use from outside the set. The
 * entries holding the candidates are found first, then the referrer index is asked who gives their
 * keys. Each candidate so reached is queued by reach(), and readPending() empties the queue by
 * reading references, which come back to reach() through reachName(). A last loop follows the
 * names of reached candidates not held under their own name. The bits in state_ keep a candidate
 * from being queued twice.
 */
#include "scene/PurgeReach.h"

#include "scene/PluginReferences.h"
#include "scene/ReferrerIndex.h"
#include "scene/ValueText.h"

#include <algorithm>
#include <functional>

namespace TarnCef {

PurgeReach::PurgeReach(const CriticalSectionLock& held, const PluginContainer& container,
                       ReferrerIndex& referrers, const std::vector<Plugin*>& candidates,
                       const std::vector<FoundByName>* found)
    : held_(held),
      container_(container),
      end_(container.plugins(held).end()),
      positions_(candidates.size()) {
  members_.reserve(candidates.size());
  std::vector<size_t> given;
  if (found) given.reserve(candidates.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    // members_ and positions_ grow together, so a position fits both; a repeat advances neither.
    // For candidates A, A, B the members are A, B and given is 0, 2, the places where found has
    // their results.
    if (!positions_.insert(candidates[i]).second) continue;
    members_.push_back(candidates[i]);
    if (found) given.push_back(i);
  }
  state_.assign(members_.size(), 0);
  if (members_.empty()) return;
  // This settles the index, so it must come before the givers are asked for and before
  // readReferences() trusts firstLink.
  referrers.startQuestion(held);
  findHeldEntries(referrers, found, given);

  // A candidate is reached when a plugin outside the set names an entry that holds it, or when
  // the entry is the frame ("<holder>/<key>") that a holder outside the set links to as its own
  // (links the index leaves out: the holder is the entry's parent).
  for (std::vector<HeldEntry>* list : {&heldHere_, &heldElsewhere_}) {
    for (HeldEntry& one : *list) {
      // One entry named from outside is enough for a candidate held by several.
      if (reached(one.position)) continue;
      const std::string& key = one.entry->first;
      if (one.hash == 0) one.hash = std::hash<std::string_view>()(key);
      bool outside = false;
      referrers.forEachGiverOf(key, one.hash, [&](Plugin* giver) {
        // A giver inside the set proves nothing yet: two candidates that name only each other stay
        // unreached.
        if (!outside && positions_.positionOf(giver) == PluginMarks::npos) outside = true;
      });
      if (outside || isOwnFrameOfOutsider(key)) reach(one.position);
    }
  }
  // Runs before the scan below, so that candidates reached only through other candidates are
  // scanned too.
  readPending(referrers);

  for (size_t position = 0; position < members_.size(); ++position) {
    // A state of 2 (reached, not held under its own name) passes; 3 (both) does not.
    if ((state_[position] & (kHeldHere | kReached)) == kReached) byName_.push_back(position);
  }
  // From here reach() adds to byName_ itself, as the scan will not run again.
  followNames_ = true;
  while (!byName_.empty()) {
    const size_t position = byName_.back();
    byName_.pop_back();
    const auto entry = container.findEntry(held, members_[position]->name());
    if (entry == end_) continue;
    // A plugin outside the set: what it names was told through the index.
    const size_t holder = positions_.positionOf(entry->second.get());
    if (holder == PluginMarks::npos || reached(holder)) continue;
    reach(holder);
    readPending(referrers);
  }
}

void PurgeReach::findHeldEntries(ReferrerIndex& referrers, const std::vector<FoundByName>* found,
                                 const std::vector<size_t>& given) {
  // Each candidate held once, under its own name: found by the name.
  bool each = true;
  for (size_t position = 0; position < members_.size() && each; ++position) {
    Plugin* candidate = members_[position];
    const ReferrerLinks* state = referrers.stateOf(*candidate);
    const uint32_t entries = state ? state->entries : 0;
    // A candidate the map does not hold gets no entry and no kHeldHere, and does not force the
    // walk.
    if (entries == 0) continue;
    FoundByName byName{end_, 0};
    if (found) {
      byName = (*found)[given[position]];
    } else {
      byName.entry = container_.findEntry(held_, candidate->name());
    }
    if (entries != 1 || byName.entry == end_ || byName.entry->second.get() != candidate ||
        byName.entry->first != candidate->name()) {
      each = false;
      break;
    }
    state_[position] |= kHeldHere;
    heldHere_.push_back({byName.entry, position, byName.hash});
  }
  if (each) {
    auto byKey = [](const HeldEntry& a, const HeldEntry& b) {
      return a.entry->first < b.entry->first;
    };
    // Entries were gathered in the caller's order.
    if (!std::is_sorted(heldHere_.begin(), heldHere_.end(), byKey))
      std::sort(heldHere_.begin(), heldHere_.end(), byKey);
    return;
  }
  // Otherwise one walk of the map.
  heldHere_.clear();
  // Drops the kHeldHere bits of the abandoned attempt; nothing is marked reached yet, so no other
  // bit is lost.
  std::fill(state_.begin(), state_.end(), 0);
  const PluginContainer::PluginMap& map = container_.plugins(held_);
  for (auto entry = map.begin(); entry != end_; ++entry) {
    const Plugin* plugin = entry->second.get();
    const size_t position = positions_.positionOf(plugin);
    if (position == PluginMarks::npos) continue;
    if (entry->first == plugin->name()) {
      state_[position] |= kHeldHere;
      heldHere_.push_back({entry, position, 0});
    } else {
      heldElsewhere_.push_back({entry, position, 0});
    }
  }
}

void PurgeReach::readPending(ReferrerIndex& referrers) {
  // Reading may push more positions, so the loop runs until none is left; a long chain of
  // references costs no recursion.
  while (!pending_.empty()) {
    const size_t next = pending_.back();
    pending_.pop_back();
    readReferences(referrers, *members_[next]);
  }
}

bool PurgeReach::isOwnFrameOfOutsider(const std::string& frameName) const {
  const size_t parentEnd = frameName.rfind('/');
  // "a/b/c" has the parent "a/b"; "/c" would have an empty one and is refused.
  if (parentEnd == std::string::npos || parentEnd == 0) return false;
  const auto parent = container_.findEntry(held_, std::string_view(frameName).substr(0, parentEnd));
  if (parent == end_ || !parent->second) return false;
  return positions_.positionOf(parent->second.get()) == PluginMarks::npos &&
         ownFrameKeyOf(held_, *parent->second, frameName) != nullptr;
}

void PurgeReach::readReferences(ReferrerIndex& referrers, Plugin& record) {
  const Plugin& plugin = record;
  // The index, read again where anything changed, knows the records that name nothing but their
  // own frames (which it leaves out): only those are read.
  const ReferrerLinks* state = referrers.stateOf(record);
  // A candidate without a state in the index is read in full.
  const bool ownFramesOnly = state && state->firstLink == 0;
  const ClassSummary* summary = summaries_.of(plugin.className());
  if (!summary || !summary->hasLinkKeys || (ownFramesOnly && summary->frameKeys.empty())) return;
  if (ownFramesOnly) {
    for (const auto& [key, info] : summary->frameKeys) {
      const auto link = plugin.params(held_).find(key);
      if (link != plugin.params(held_).end() && isOwnFrameLink(plugin.name(), key, link->second))
        reachName(link->second);
    }
    return;
  }
  auto visit = [&](const std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      reachName(value);
      return;
    }
    // The buffer is shared by all reads, which is sound because reachName() only queues and never
    // starts another read.
    listItems_.clear();
    parseListValue(value, listItems_);
    for (const auto& item : listItems_) reachName(item);
  };
  forEachLinkOf(*summary, plugin.params(held_), plugin.userData(held_), visit);
}

void PurgeReach::reachName(std::string_view name) {
  const auto entry = container_.findEntry(held_, name);
  if (entry == end_) return;
  const size_t position = positions_.positionOf(entry->second.get());
  // Names of plugins outside the set are passed over.
  if (position != PluginMarks::npos) reach(position);
}

void PurgeReach::reach(size_t position) {
  if ((state_[position] & kReached) != 0) return;
  state_[position] |= kReached;
  pending_.push_back(position);
  if (followNames_ && (state_[position] & kHeldHere) == 0) byName_.push_back(position);
}

}  // namespace TarnCef

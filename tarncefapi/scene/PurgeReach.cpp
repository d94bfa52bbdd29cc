#include "scene/PurgeReach.h"

#include "scene/PluginReferences.h"
#include "scene/ValueText.h"

namespace TarnCef {

PurgeReach::PurgeReach(const CriticalSectionLock& held, const PluginContainer& container,
                       const std::vector<Plugin*>& candidates)
    : held_(held),
      container_(container),
      end_(container.plugins(held).end()),
      positions_(candidates.size()) {
  members_.reserve(candidates.size());
  for (Plugin* candidate : candidates) {
    if (positions_.insert(candidate).second) members_.push_back(candidate);
  }
  state_.assign(members_.size(), 0);
  if (members_.empty()) return;

  const PluginContainer::PluginMap& map = container.plugins(held);
  for (auto entry = map.begin(); entry != end_; ++entry) {
    Plugin* plugin = entry->second.get();
    const size_t position = positions_.positionOf(plugin);
    if (position == PluginMarks::npos) {
      walkFrom(*plugin, entry->first);
    } else if (entry->first == plugin->name()) {
      state_[position] |= kHeldHere;
      heldHere_.push_back({entry, position});
    } else {
      heldElsewhere_.push_back({entry, position});
    }
  }

  for (size_t position = 0; position < members_.size(); ++position) {
    if ((state_[position] & (kHeldHere | kReached)) == kReached) byName_.push_back(position);
  }
  followNames_ = true;
  while (!byName_.empty()) {
    const size_t position = byName_.back();
    byName_.pop_back();
    const auto entry = container.findEntry(held, members_[position]->name());
    if (entry == end_) continue;
    // A plugin outside the set was walked as a root already.
    const size_t holder = positions_.positionOf(entry->second.get());
    if (holder == PluginMarks::npos || reached(holder)) continue;
    reach(holder);
    readPending();
  }
}

void PurgeReach::walkFrom(Plugin& plugin, const std::string& key) {
  readReferences(plugin, &key, PluginMarks::npos);
  readPending();
}

void PurgeReach::readPending() {
  while (!pending_.empty()) {
    const size_t next = pending_.back();
    pending_.pop_back();
    readReferences(*members_[next], nullptr, next);
  }
}

void PurgeReach::readReferences(Plugin& plugin, const std::string* rootKey, size_t position) {
  const ClassSummary* summary = summaries_.of(plugin.className());
  if (!summary || !summary->hasReferenceKeys) return;
  int layered = -1;  // asked once, for the first value kept
  auto visit = [&](std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (layered < 0) layered = plugin.className() == "BRDFLayered" ? 1 : 0;
    readValues_.push_back({&value, rootKey, position, meta.isList, layered == 1});
    if (!meta.isList) {
      reachName(value);
      return;
    }
    listItems_.clear();
    parseListValue(value, listItems_);
    for (const auto& item : listItems_) reachName(item);
  };
  forEachReferenceEntryOf(*summary, plugin.params(held_), visit);
  forEachReferenceEntryOf(*summary, plugin.userData(held_), visit);
}

void PurgeReach::reachName(std::string_view name) {
  const auto entry = container_.findEntry(held_, name);
  if (entry == end_) return;
  const size_t position = positions_.positionOf(entry->second.get());
  if (position != PluginMarks::npos) reach(position);
}

void PurgeReach::reach(size_t position) {
  if ((state_[position] & kReached) != 0) return;
  state_[position] |= kReached;
  pending_.push_back(position);
  if (followNames_ && (state_[position] & kHeldHere) == 0) byName_.push_back(position);
}

}  // namespace TarnCef

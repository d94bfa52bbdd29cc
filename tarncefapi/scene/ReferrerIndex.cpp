#include "scene/ReferrerIndex.h"

#include "scene/Plugin.h"
#include "scene/PluginReferences.h"
#include "scene/ValueText.h"

namespace TarnCef {

void ReferrerIndex::entered(Plugin& record, bool owned) {
  Record& state = records_[&record];
  ++state.entries;
  if (owned) {
    pending_.insert(&record);
    record.referencesPending_ = true;
  } else {
    shared_.insert(&record);
  }
}

void ReferrerIndex::left(Plugin& record) {
  const auto found = records_.find(&record);
  if (found == records_.end() || --found->second.entries != 0) return;
  unlink(found->second);
  records_.erase(found);
  pending_.erase(&record);
  shared_.erase(&record);
}

void ReferrerIndex::changed(Plugin& record) {
  if (records_.count(&record) != 0) {
    pending_.insert(&record);
  } else {
    // Not held here (yet): entering the map makes it pending anyway, and the next change tells.
    record.referencesPending_ = false;
  }
}

void ReferrerIndex::clear() {
  links_.clear();
  records_.clear();
  pending_.clear();
  shared_.clear();
}

void ReferrerIndex::swap(ReferrerIndex& other) noexcept {
  links_.swap(other.links_);
  records_.swap(other.records_);
  pending_.swap(other.pending_);
  shared_.swap(other.shared_);
}

void ReferrerIndex::referrersOf(const CriticalSectionLock& held, std::string_view name,
                                std::vector<Plugin*>& out) {
  settle(held);
  std::unordered_set<Plugin*> seen;
  appendReferrers(name, seen, out);
}

void ReferrerIndex::referrersOf(const CriticalSectionLock& held,
                                const std::vector<std::string_view>& names,
                                std::vector<Plugin*>& out) {
  settle(held);
  std::unordered_set<Plugin*> seen;
  for (const std::string_view name : names) appendReferrers(name, seen, out);
}

void ReferrerIndex::settle(const CriticalSectionLock& held) {
  if (!pending_.empty()) {
    for (Plugin* record : pending_) {
      reread(held, *record, records_[record]);
      record->referencesPending_ = false;
    }
    // A fresh set: clearing one that once held a whole scene's records would walk all its buckets
    // at every question.
    std::unordered_set<Plugin*>().swap(pending_);
  }
  for (Plugin* record : shared_) reread(held, *record, records_[record]);
}

void ReferrerIndex::reread(const CriticalSectionLock& held, Plugin& record, Record& state) {
  unlink(state);
  const ClassSummary* summary = getClassSummary(record.className());
  if (!summary || !summary->hasReferenceKeys) return;
  const auto link = [&](std::string name) {
    auto found = links_.find(LinkKey(name, &record));
    if (found == links_.end()) found = links_.insert(Link{std::move(name), &record, 0}).first;
    ++found->count;
    state.links.push_back(found);
  };
  std::vector<std::string> items;
  auto visit = [&](const std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      link(value);
      return;
    }
    items.clear();
    parseListValue(value, items);
    for (auto& item : items) {
      if (!item.empty()) link(std::move(item));
    }
  };
  // The maps are read through the record's read-only view: reading them is no change.
  const Plugin& reading = record;
  forEachReferenceEntryOf(*summary, reading.params(held), visit);
  forEachReferenceEntryOf(*summary, reading.userData(held), visit);
}

void ReferrerIndex::unlink(Record& state) {
  // A link listed twice is erased at its last listing, when its count reaches zero.
  for (const auto& link : state.links) {
    if (--link->count == 0) links_.erase(link);
  }
  state.links.clear();
}

void ReferrerIndex::appendReferrers(std::string_view name, std::unordered_set<Plugin*>& seen,
                                    std::vector<Plugin*>& out) const {
  auto add = [&](Plugin* referrer) {
    if (seen.insert(referrer).second) out.push_back(referrer);
  };
  for (auto link = links_.lower_bound(LinkKey(name, nullptr));
       link != links_.end() && link->name == name; ++link)
    add(link->referrer);
  const std::string prefix = std::string(name) + "/";
  for (auto link = links_.lower_bound(LinkKey(prefix, nullptr));
       link != links_.end() && link->name.compare(0, prefix.size(), prefix) == 0; ++link)
    add(link->referrer);
}

}  // namespace TarnCef

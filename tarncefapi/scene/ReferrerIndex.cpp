#include "scene/ReferrerIndex.h"

#include "scene/Plugin.h"
#include "scene/PluginReferences.h"
#include "scene/ValueText.h"

#include <tuple>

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
  unlink(record, found->second);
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

void ReferrerIndex::readNow(const CriticalSectionLock& held, Plugin& record) {
  const auto found = records_.find(&record);
  if (found == records_.end() || shared_.count(&record) != 0) return;
  reread(held, record, found->second);
  pending_.erase(&record);
  record.referencesPending_ = false;
}

void ReferrerIndex::clear() {
  named_.clear();
  below_.clear();
  records_.clear();
  pending_.clear();
  shared_.clear();
}

void ReferrerIndex::swap(ReferrerIndex& other) noexcept {
  named_.swap(other.named_);
  below_.swap(other.below_);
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
  unlink(record, state);
  const ClassSummary* summary = getClassSummary(record.className());
  if (!summary || !summary->hasReferenceKeys) return;
  const auto give = [&](std::string_view name) {
    link(named_, name, record, state);
    for (size_t slash = name.find('/', 1); slash != std::string_view::npos;
         slash = name.find('/', slash + 1))
      link(below_, name.substr(0, slash), record, state);
  };
  std::vector<std::string> items;
  auto visit = [&](const std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      give(value);
      return;
    }
    items.clear();
    parseListValue(value, items);
    for (const auto& item : items) {
      if (!item.empty()) give(item);
    }
  };
  // The maps are read through the record's read-only view: reading them is no change.
  const Plugin& reading = record;
  forEachReferenceEntryOf(*summary, reading.params(held), visit);
  forEachReferenceEntryOf(*summary, reading.userData(held), visit);
}

void ReferrerIndex::link(GiversByName& map, std::string_view name, Plugin& record, Record& state) {
  const auto found = map.try_emplace(std::string(name)).first;
  found->second.add(&record);
  state.links.push_back(Link{&map, &*found});
}

void ReferrerIndex::unlink(Plugin& record, Record& state) {
  // A name listed twice loses its entry at its last listing, when its last giver leaves.
  for (const Link& link : state.links) {
    link.entry->second.remove(&record);
    if (link.entry->second.empty()) link.map->erase(link.map->find(link.entry->first));
  }
  state.links.clear();
}

void ReferrerIndex::appendReferrers(std::string_view name, std::unordered_set<Plugin*>& seen,
                                    std::vector<Plugin*>& out) const {
  auto add = [&](Plugin* referrer) {
    if (seen.insert(referrer).second) out.push_back(referrer);
  };
  if (name.empty()) {
    // Every name that starts with "/" lies below the empty one: every record that gives a name.
    for (const auto& [record, state] : records_) {
      if (!state.links.empty()) add(record);
    }
    return;
  }
  const std::string key(name);
  for (const GiversByName* map : {&named_, &below_}) {
    const auto found = map->find(key);
    if (found != map->end()) found->second.forEach(add);
  }
}

void ReferrerIndex::Givers::add(Plugin* record) {
  if (many_) {
    ++(*many_)[record];
    return;
  }
  if (!first_ || first_ == record) {
    first_ = record;
    ++firstCount_;
    return;
  }
  for (auto& given : few_) {
    if (given.first == record) {
      ++given.second;
      return;
    }
  }
  if (few_.size() + 1 < kFewest) {
    few_.emplace_back(record, 1);
    return;
  }
  many_ = std::make_unique<std::unordered_map<Plugin*, uint32_t>>(few_.begin(), few_.end());
  many_->emplace(first_, firstCount_);
  first_ = nullptr;
  firstCount_ = 0;
  std::vector<std::pair<Plugin*, uint32_t>>().swap(few_);
  ++(*many_)[record];
}

void ReferrerIndex::Givers::remove(Plugin* record) {
  if (many_) {
    const auto found = many_->find(record);
    if (found != many_->end() && --found->second == 0) many_->erase(found);
    return;
  }
  if (first_ == record) {
    if (--firstCount_ != 0) return;
    first_ = nullptr;
    if (!few_.empty()) {
      std::tie(first_, firstCount_) = few_.back();
      few_.pop_back();
    }
    return;
  }
  for (auto given = few_.begin(); given != few_.end(); ++given) {
    if (given->first != record) continue;
    if (--given->second == 0) {
      *given = few_.back();
      few_.pop_back();
    }
    return;
  }
}

}  // namespace TarnCef

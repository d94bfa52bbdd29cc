#include "scene/ReferrerIndex.h"

#include "scene/Plugin.h"
#include "scene/PluginReferences.h"
#include "scene/ValueText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <tuple>

namespace TarnCef {

namespace {

// The numbers of the indexes, from 1; never given twice.
uint64_t takeSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The numbers of the questions over many names, from 1; never given twice.
uint64_t takeQuestion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Fewer referrers than this are told apart by a scan of the list.
constexpr size_t kScannedReferrers = 16;

}  // namespace

size_t ReferrerIndex::hashOf(const Plugin* record) {
  // Records lie on the heap at aligned, often neighbouring addresses: the multiplication spreads
  // them over the whole table, and the high bits carry the spread.
  const uint64_t mixed =
      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 20);
}

ReferrerIndex::ReferrerIndex() : serial_(takeSerial()) {}

ReferrerIndex::RecordSlot* ReferrerIndex::slotOf(const Plugin& record) {
  return records_.find(hashOf(&record),
                       [&](const RecordSlot& held) { return held.record == &record; });
}

ReferrerLinks* ReferrerIndex::recordOf(Plugin& record) {
  // Only this index writes its own number into a record, under the container's lock.
  if (record.referrerLinks_.index.load(std::memory_order_relaxed) == serial_)
    return &record.referrerLinks_.links;
  RecordSlot* slot = slotOf(record);
  return slot ? &slot->links : nullptr;
}

void ReferrerIndex::dropState(Plugin& record, ReferrerLinks& state) {
  if (&state == &record.referrerLinks_.links) {
    state.entries = 0;
    state.pending = false;
    state.shared = false;
    state.firstLink = 0;
    state.moreLinks.reset();
    state.firstValue = nullptr;
    state.visitedIn = 0;
    record.referrerLinks_.index.store(0, std::memory_order_release);
    return;
  }
  records_.remove(slotOf(record));
}

void ReferrerIndex::markPending(Plugin& record, ReferrerLinks& state) {
  state.pending = true;
  state.pendingAt = pending_.size();
  ++pendingCount_;
  pending_.push_back(&record);
}

void ReferrerIndex::unmarkPending(ReferrerLinks& state) {
  state.pending = false;
  --pendingCount_;
  pending_[state.pendingAt] = nullptr;
}

void ReferrerIndex::entered(Plugin& record, bool owned) {
  ReferrerLinks* state = recordOf(record);
  if (!state) {
    // The record's own state when no index holds it, else a slot of this index's table.
    uint64_t none = 0;
    if (record.referrerLinks_.index.compare_exchange_strong(none, serial_,
                                                            std::memory_order_acquire)) {
      state = &record.referrerLinks_.links;
    } else {
      RecordSlot& slot = records_.add(hashOf(&record));
      slot.record = &record;
      state = &slot.links;
    }
    ++recordCount_;
  }
  ++state->entries;
  if (owned) {
    if (!state->pending) markPending(record, *state);
    record.referencesPending_ = true;
  } else if (!state->shared) {
    state->shared = true;
    shared_.insert(&record);
  }
}

void ReferrerIndex::left(Plugin& record) {
  ReferrerLinks* state = recordOf(record);
  if (!state || --state->entries != 0) return;
  // Most records a bulk deletion takes (textures, bitmaps) give no name: nothing to unlink.
  if (state->firstLink != 0 || (state->moreLinks && !state->moreLinks->empty()))
    unlink(record, *state);
  if (state->pending) unmarkPending(*state);
  if (state->shared) shared_.erase(&record);
  --recordCount_;
  dropState(record, *state);
}

void ReferrerIndex::changed(Plugin& record) {
  ReferrerLinks* state = recordOf(record);
  if (!state) {
    // Not held here (yet): entering the map makes it pending anyway, and the next change tells.
    record.referencesPending_ = false;
    return;
  }
  if (!state->pending) markPending(record, *state);
}

void ReferrerIndex::forget(Plugin& record) {
  if (record.referrerLinks_.index.load(std::memory_order_relaxed) != serial_) return;
  dropState(record, record.referrerLinks_.links);
}

void ReferrerIndex::clear() {
  named_.clear();
  below_.clear();
  records_.clear();
  // Records not told through forget may still carry the old number: no index takes it again.
  serial_ = takeSerial();
  recordCount_ = 0;
  std::vector<Plugin*>().swap(pending_);
  pendingCount_ = 0;
  ++generation_;
  shared_.clear();
}

void ReferrerIndex::swap(ReferrerIndex& other) noexcept {
  named_.swap(other.named_);
  below_.swap(other.below_);
  records_.swap(other.records_);
  std::swap(serial_, other.serial_);
  std::swap(recordCount_, other.recordCount_);
  pending_.swap(other.pending_);
  std::swap(pendingCount_, other.pendingCount_);
  // Neither list is the one a mark taken before was taken on.
  generation_ = other.generation_ = std::max(generation_, other.generation_) + 1;
  shared_.swap(other.shared_);
}

void ReferrerIndex::referrersOf(const CriticalSectionLock& held, std::string_view name,
                                std::vector<Plugin*>& out) {
  settle(held);
  std::unordered_set<Plugin*> seen;
  appendReferrers(name, out.size(), seen, out);
}

void ReferrerIndex::referrersOf(const CriticalSectionLock& held,
                                const std::vector<std::string_view>& names,
                                std::vector<Plugin*>& out) {
  settle(held);
  std::unordered_set<Plugin*> seen;
  const size_t first = out.size();
  for (const std::string_view name : names) appendReferrers(name, first, seen, out);
}

uint64_t ReferrerIndex::startQuestion(const CriticalSectionLock& held) {
  settle(held);
  return takeQuestion();
}

void ReferrerIndex::finishTaking() {
  if (markedCount_ != 0) {
    for (NameTable* table : {&named_, &below_}) {
      if (takingInBulk(*table))
        table->removeWhere([](const NameSlot& slot) { return (slot.code & kTakenMark) != 0; });
    }
  }
  markedCount_ = 0;
  bulkNamed_ = bulkBelow_ = false;
}

void ReferrerIndex::settle(const CriticalSectionLock& held) {
  if (!pending_.empty()) {
    // Marked in order; the place of a record read or gone since is empty.
    for (Plugin* record : pending_) {
      if (!record) continue;
      ReferrerLinks* state = recordOf(*record);
      if (!state || !state->pending) continue;
      reread(held, *record, *state);
      state->pending = false;
      --pendingCount_;
      record->referencesPending_ = false;
    }
    pending_.clear();
    ++generation_;
    // A list that once held a whole scene's records gives its memory back.
    if (pending_.capacity() > 1024) std::vector<Plugin*>().swap(pending_);
  }
  for (Plugin* record : shared_) {
    if (ReferrerLinks* state = recordOf(*record)) reread(held, *record, *state);
  }
}

void ReferrerIndex::settleSince(const CriticalSectionLock& held, PendingMark mark) {
  const size_t from = mark.generation == generation_ ? std::min(mark.listed, pending_.size()) : 0;
  for (size_t at = from; at < pending_.size(); ++at) {
    Plugin* record = pending_[at];
    if (!record) continue;
    ReferrerLinks* state = recordOf(*record);
    if (!state || !state->pending) continue;
    reread(held, *record, *state);
    state->pending = false;
    --pendingCount_;
    record->referencesPending_ = false;
  }
  // The places before the mark are kept, with the records still pending there.
  pending_.resize(from);
}

void ReferrerIndex::reread(const CriticalSectionLock& /*held*/, Plugin& record,
                           ReferrerLinks& state) {
  unlink(record, state);
  const ClassSummary* summary = getClassSummary(record.className());
  if (!summary || !summary->hasLinkKeys) return;
  const auto give = [&](std::string_view name) {
    link(named_, name, record, state);
    for (size_t slash = name.find('/', 1); slash != std::string_view::npos;
         slash = name.find('/', slash + 1))
      link(below_, name.substr(0, slash), record, state);
  };
  std::vector<std::string> items;
  auto visit = [&](std::string& value, const ParamInfo& meta) {
    if (value.empty()) return;
    if (!meta.isList) {
      const bool first = state.firstLink == 0;
      give(value);
      if (first) state.firstValue = &value;
      return;
    }
    items.clear();
    parseListValue(value, items);
    for (const auto& item : items) {
      if (!item.empty()) give(item);
    }
  };
  // The maps themselves, not the accessors that hand them out for writing: reading them is no
  // change, and the place of a value is kept (ReferrerLinks::firstValue). Frame links count as
  // the single values they are; a record's links to its own frames are left out (see
  // isOwnFrameLink).
  forEachIndexedLinkOf(*summary, record.name(), record.params_, record.userData_, visit);
}

void ReferrerIndex::link(NameTable& table, std::string_view name, Plugin& record,
                         ReferrerLinks& state) {
  const size_t nameHash = std::hash<std::string_view>()(name);
  const uint64_t code = codeOfHash(nameHash);
  NameSlot* slot = findSlot(table, name, nameHash);
  if (!slot) {
    slot = &table.add(static_cast<size_t>(code >> 2));
    slot->code = code;
    slot->name.assign(name.data(), name.size());
  }
  slot->givers.add(&record);
  const uint64_t linkCode = code | (&table == &below_ ? kBelowBit : 0);
  if (state.firstLink == 0) {
    state.firstLink = linkCode;
  } else {
    if (!state.moreLinks) state.moreLinks = std::make_unique<std::vector<uint64_t>>();
    state.moreLinks->push_back(linkCode);
  }
}

void ReferrerIndex::unlink(Plugin& record, ReferrerLinks& state) {
  // A name listed twice loses its slot at its last listing, when its last giver leaves. Two names
  // of one code are both among the links, so whichever is found first, both lose the record.
  auto drop = [&](uint64_t linkCode) {
    NameTable& table = (linkCode & kBelowBit) ? below_ : named_;
    const uint64_t code = linkCode & ~kBelowBit;
    NameSlot* slot = table.find(static_cast<size_t>(code >> 2), [&](const NameSlot& held) {
      return held.code == code && held.givers.gives(&record);
    });
    if (!slot) return;
    slot->givers.remove(&record);
    if (slot->givers.empty()) table.remove(slot);
  };
  if (state.firstLink != 0) drop(state.firstLink);
  if (state.moreLinks) {
    for (const uint64_t linkCode : *state.moreLinks) drop(linkCode);
    state.moreLinks->clear();
  }
  state.firstLink = 0;
  state.firstValue = nullptr;
}

void ReferrerIndex::addOnce(Plugin* referrer, size_t first, std::unordered_set<Plugin*>& seen,
                            std::vector<Plugin*>& out) {
  const size_t listed = out.size() - first;
  if (listed < kScannedReferrers) {
    for (size_t i = first; i < out.size(); ++i) {
      if (out[i] == referrer) return;
    }
    out.push_back(referrer);
    if (listed + 1 == kScannedReferrers) seen.insert(out.begin() + first, out.end());
    return;
  }
  if (seen.insert(referrer).second) out.push_back(referrer);
}

void ReferrerIndex::appendReferrers(std::string_view name, size_t first,
                                    std::unordered_set<Plugin*>& seen, std::vector<Plugin*>& out) {
  auto add = [&](Plugin* referrer) { addOnce(referrer, first, seen, out); };
  if (name.empty()) {
    // Every name that starts with "/" lies below the empty one: every record that gives a name.
    // Each of them links at least one name of its own.
    named_.forEach([&](const NameSlot& slot) { slot.givers.forEach(add); });
    return;
  }
  const size_t hash = std::hash<std::string_view>()(name);
  for (NameTable* table : {&named_, &below_}) {
    if (const NameSlot* slot = findSlot(*table, name, hash)) slot->givers.forEach(add);
  }
}

void ReferrerIndex::Givers::add(Plugin* record) {
  if (others_ && others_->many) {
    ++(*others_->many)[record];
    return;
  }
  if (!first_ || first_ == record) {
    first_ = record;
    ++firstCount_;
    return;
  }
  if (!others_) others_ = std::make_unique<Others>();
  auto& few = others_->few;
  for (auto& given : few) {
    if (given.first == record) {
      ++given.second;
      return;
    }
  }
  if (few.size() + 1 < kFewest) {
    few.emplace_back(record, 1);
    return;
  }
  auto many = std::make_unique<std::unordered_map<Plugin*, uint32_t>>(few.begin(), few.end());
  many->emplace(first_, firstCount_);
  first_ = nullptr;
  firstCount_ = 0;
  std::vector<std::pair<Plugin*, uint32_t>>().swap(few);
  ++(*many)[record];
  others_->many = std::move(many);
}

bool ReferrerIndex::Givers::gives(Plugin* record) const {
  if (others_ && others_->many) return others_->many->count(record) != 0;
  if (first_ == record) return true;
  if (others_) {
    for (const auto& given : others_->few) {
      if (given.first == record) return true;
    }
  }
  return false;
}

void ReferrerIndex::Givers::remove(Plugin* record) {
  if (others_ && others_->many) {
    auto& many = *others_->many;
    const auto found = many.find(record);
    if (found != many.end() && --found->second == 0) many.erase(found);
    return;
  }
  if (first_ == record) {
    if (--firstCount_ != 0) return;
    first_ = nullptr;
    if (others_ && !others_->few.empty()) {
      std::tie(first_, firstCount_) = others_->few.back();
      others_->few.pop_back();
    }
    return;
  }
  if (!others_) return;
  auto& few = others_->few;
  for (auto given = few.begin(); given != few.end(); ++given) {
    if (given->first != record) continue;
    if (--given->second == 0) {
      *given = few.back();
      few.pop_back();
    }
    return;
  }
}

}  // namespace TarnCef

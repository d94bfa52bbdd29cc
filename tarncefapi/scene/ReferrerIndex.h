// The plugins of a container that refer to a name: kept beside the references themselves, so that
// deleting or renaming a plugin visits the plugins that name it (or a child of it) instead of every
// plugin of the scene.
//
// The index holds, for every record in the container's map, the names its links gave when it was
// last read (its reference entries, a list value item by item, and its texture-frame links but
// those to its own frames; empty values left out: see forEachIndexedLinkOf in
// PluginReferences.h), and for every such
// name, and for every parent name of such a name ("/a" and "/a/b" for "/a/b/c"), the records that
// gave it: two hash look-ups answer for a name and everything below it, whatever the scene's size.
// A record the container owns tells it when its maps are handed out for writing or its class
// changes (Plugin::noteValuesChanged); it is then pending, and read again by the operation that
// wrote it as that operation ends (settleSince), or else when the index is next asked (settle):
// - the operations that make or write records (creation, value writes, texture frames, JSON and
//   XML reads) settle what they made pending, so that building or loading a scene record by
//   record leaves no backlog for the first question to read;
// - a record the container holds but does not own (a preview scene shares the active scene's
//   records, whose values change under the owner's lock) is read again at every settle.
// The answer is a superset: a record may be listed that no longer names the plugin (the rewrite
// then leaves it unchanged), never one missing that does. The container holds its lock around
// every call and keeps the index in step with every entry that enters or leaves its map.
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/ProbedTable.h"
#include "scene/ReferrerLinks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TarnCef {

class Plugin;

class ReferrerIndex {
 public:
  ReferrerIndex();
  ReferrerIndex(const ReferrerIndex&) = delete;
  ReferrerIndex& operator=(const ReferrerIndex&) = delete;

  // An entry of the record entered the map; owned tells whether the container owns it.
  void entered(Plugin& record, bool owned);
  // An entry of the record left the map: once its last one has, it is forgotten.
  void left(Plugin& record);
  // An owned record's maps may have changed: it is read again at the next settle.
  void changed(Plugin& record);
  // A place in the list of records waiting to be read again: see settleSince.
  struct PendingMark {
    uint64_t generation = 0;
    size_t listed = 0;
  };
  PendingMark pendingMark() const { return {generation_, pending_.size()}; }
  // Reads again the owned records marked pending since the mark was taken (all the pending ones
  // when the list was settled, cleared or swapped meanwhile). An operation that makes or writes
  // records takes a mark as it starts and settles since it as it ends, when no map it handed out
  // is written any more: what it wrote is indexed by the time it returns, and the next question
  // reads only what changed after. Records marked before the mark stay pending (their writer may
  // still hold their maps).
  void settleSince(const CriticalSectionLock& held, PendingMark mark);
  // Forgets everything (the map was emptied at once). The records that keep their state for this
  // index inside themselves are told first through forget, entry by entry, so that they are free to
  // keep it for the next index they join.
  void clear();
  // The record is about to be forgotten by clear (or the index is going): its own state, when this
  // index holds it, is given back. Nothing else changes until clear.
  void forget(Plugin& record);
  void swap(ReferrerIndex& other) noexcept;

  // Appends, once each, the indexed records whose references name the name or lie below it
  // ("/a/b" below "/a"), after reading again what changed.
  void referrersOf(const CriticalSectionLock& held, std::string_view name,
                   std::vector<Plugin*>& out);
  // The same for several names at once.
  void referrersOf(const CriticalSectionLock& held, const std::vector<std::string_view>& names,
                   std::vector<Plugin*>& out);

  // ---- questions over many names (bulk deletions, purges) ----
  // Reads again what changed, and returns the number of a new question, never given before by any
  // index: the records it visits are marked with it in their state (ReferrerLinks::visitedIn), so
  // that each is visited once without a set of the records visited.
  uint64_t startQuestion(const CriticalSectionLock& held);
  // The index's state of a record it holds, or null for one it does not.
  ReferrerLinks* stateOf(Plugin& record) { return recordOf(record); }
  // Whether the record gave, when last read, the name whose std::hash is `hash` and no other name
  // (a name with parents gives those too): each reference value of it, and each item of a list,
  // was then empty or that name. A value cleared since without a new read keeps its link.
  static bool givesOnly(const ReferrerLinks& state, size_t hash) {
    return state.firstLink == codeOfHash(hash) && (!state.moreLinks || state.moreLinks->empty());
  }
  // Whether no record gives any name.
  bool noneGiven() const { return named_.empty(); }
  // Calls visit(record) for each record whose references name the name itself (not a name below
  // it); `hash` is the name's std::hash. Read only: what changed is read at startQuestion.
  template <typename Visit>
  void forEachGiverOf(std::string_view name, size_t hash, Visit visit) {
    if (const NameSlot* slot = findSlot(named_, name, hash)) slot->givers.forEach(visit);
  }
  // Calls visit(record) for each record whose references name the name or a name below it, then
  // forgets the name and the names below it as given by anyone: for a deletion that clears every
  // such reference in every record visited. A record whose cleared references gave other names
  // too (the parents of a name below, a "0" written in place of a name) is for the caller to mark
  // changed, so that it is read again; the links the record keeps of the forgotten names are
  // passed over when it is.
  // Between startTaking and finishTaking (see there), a name is only marked as forgotten here.
  template <typename Visit>
  void takeGivers(std::string_view name, size_t hash, Visit visit) {
    for (NameTable* table : {&named_, &below_}) {
      if (table->empty()) continue;
      NameSlot* slot = findSlot(*table, name, hash);
      if (!slot) continue;
      slot->givers.forEach(visit);
      if (takingInBulk(*table)) {
        // A marked slot matches no name any more; it stays in its run until finishTaking.
        slot->code |= kTakenMark;
        ++markedCount_;
      } else {
        table->remove(slot);
      }
    }
  }
  // For a deletion about to take `count` names through takeGivers: when they are many beside a
  // table's size, that table's names are forgotten all together by finishTaking, in one pass,
  // instead of one by one (each removal moving later slots of its run back). Nothing but
  // takeGivers may ask the index anything in between.
  void startTaking(size_t count) {
    bulkNamed_ = count * kBulkShare >= named_.slotCount();
    bulkBelow_ = count * kBulkShare >= below_.slotCount();
  }
  void finishTaking();

  // For tests: the records that name the name or lie below it, after a settle, and the number of
  // records indexed.
  std::vector<Plugin*> referrersForTest(const CriticalSectionLock& held, std::string_view name) {
    std::vector<Plugin*> out;
    referrersOf(held, name, out);
    return out;
  }
  size_t recordCount() const { return recordCount_; }
  // For tests: the owned records waiting to be read again at the next settle.
  size_t pendingCount() const { return pendingCount_; }

 private:
  // The records that give one name, with how many of each record's entries (or list items) do: the
  // first in place (most names have one giver), a short list while few records do, a hash map
  // once many do (a texture most materials share), so that adding or removing one record never
  // walks the others.
  class Givers {
   public:
    void add(Plugin* record);
    // One giving fewer; the record leaves at zero. The record gives the name.
    void remove(Plugin* record);
    bool gives(Plugin* record) const;
    bool empty() const {
      if (others_ && others_->many) return others_->many->empty();
      return first_ == nullptr;
    }
    template <typename Visit>
    void forEach(Visit visit) const {
      if (others_ && others_->many) {
        for (const auto& given : *others_->many) visit(given.first);
        return;
      }
      if (first_) visit(first_);
      if (others_) {
        for (const auto& given : others_->few) visit(given.first);
      }
    }

   private:
    static constexpr size_t kFewest = 8;
    // The givers after the first: a short list while few records give the name, a hash map once
    // many do; kept apart, so that a name's slot stays one cache line.
    struct Others {
      std::vector<std::pair<Plugin*, uint32_t>> few;
      std::unique_ptr<std::unordered_map<Plugin*, uint32_t>> many;
    };
    // The first giver and its count (null while the many hold them all, or none gives the name);
    // the others follow in others_.
    Plugin* first_ = nullptr;
    uint32_t firstCount_ = 0;
    std::unique_ptr<Others> others_;
  };
  // A name and its givers; the code is the name's hash shifted up by two with the lowest bit set
  // (0 for an empty slot).
  struct alignas(64) NameSlot {
    uint64_t code = 0;
    std::string name;
    Givers givers;
    bool empty() const { return code == 0; }
    size_t hashValue() const { return static_cast<size_t>(code >> 2); }
  };
  using NameTable = ProbedTable<NameSlot>;
  static uint64_t codeOfHash(size_t hash) { return (static_cast<uint64_t>(hash) << 2) | 1u; }
  // The slot of the name in the table, or null; `hash` is the name's std::hash.
  static NameSlot* findSlot(NameTable& table, std::string_view name, size_t hash) {
    const uint64_t code = codeOfHash(hash);
    return table.find(static_cast<size_t>(code >> 2),
                      [&](const NameSlot& held) { return held.code == code && held.name == name; });
  }
  // A link is the code of a name the record gave, with bit 1 set for a parent name (in below_): the
  // record's links are dropped all together, so a name is found again by its code and the record
  // among its givers, without its text.
  static constexpr uint64_t kBelowBit = 2;
  // The same bit of a slot's code marks a name forgotten until finishTaking drops it.
  static constexpr uint64_t kTakenMark = 2;
  // Names taken at once are forgotten in one pass over a table once they are at least one in this
  // many of its slots (a pass reads each slot; a removal moves several).
  static constexpr size_t kBulkShare = 16;
  bool takingInBulk(const NameTable& table) const {
    return &table == &named_ ? bulkNamed_ : bulkBelow_;
  }
  // The state of a record whose own state (Plugin::referrerLinks_) another index holds.
  struct alignas(32) RecordSlot {
    Plugin* record = nullptr;
    ReferrerLinks links;
    bool empty() const { return record == nullptr; }
    size_t hashValue() const { return hashOf(record); }
  };
  static size_t hashOf(const Plugin* record);
  RecordSlot* slotOf(const Plugin& record);
  // The state of an indexed record: in the record itself when this index holds that, else in
  // records_; null for a record not indexed.
  ReferrerLinks* recordOf(Plugin& record);
  // Gives up the state of a record that left: the record's own state is handed back for any index
  // to take, a slot of records_ is emptied.
  void dropState(Plugin& record, ReferrerLinks& state);
  // Marks an indexed record pending, listing it in pending_.
  void markPending(Plugin& record, ReferrerLinks& state);
  // Unmarks a pending record; its place in pending_ is emptied (the list shrinks only when it is
  // settled, so that a mark's place stays where it was).
  void unmarkPending(ReferrerLinks& state);

  // Reads the pending and the shared records again.
  void settle(const CriticalSectionLock& held);
  // Drops the record's links and links the names its maps give now.
  void reread(const CriticalSectionLock& held, Plugin& record, ReferrerLinks& state);
  void link(NameTable& table, std::string_view name, Plugin& record, ReferrerLinks& state);
  void unlink(Plugin& record, ReferrerLinks& state);
  // Appends the records that give the name or a name below it, once each from `first` on (the
  // question's own part of the list; `seen` holds that part once it is long).
  void appendReferrers(std::string_view name, size_t first, std::unordered_set<Plugin*>& seen,
                       std::vector<Plugin*>& out);
  static void addOnce(Plugin* referrer, size_t first, std::unordered_set<Plugin*>& seen,
                      std::vector<Plugin*>& out);

  // The names given exactly, and the parent names of the names given.
  NameTable named_;
  NameTable below_;
  ProbedTable<RecordSlot> records_;
  // The number this index's records know it by (see InlineReferrerLinks): taken anew when the index
  // forgets everything at once, and swapped with the contents.
  uint64_t serial_;
  size_t recordCount_ = 0;
  // The owned records marked pending, in the order they were marked, each at the place its state
  // notes; a record that left or was read since has its place emptied (null), so no address of a
  // record that may be gone is ever read.
  std::vector<Plugin*> pending_;
  size_t pendingCount_ = 0;
  // Changes whenever pending_ is emptied other than from a mark on (settled, cleared, swapped), so
  // that a mark taken before tells it.
  uint64_t generation_ = 0;
  std::unordered_set<Plugin*> shared_;
  // Between startTaking and finishTaking: which tables only mark the names taken, and how many
  // slots are marked.
  bool bulkNamed_ = false;
  bool bulkBelow_ = false;
  size_t markedCount_ = 0;
};

}  // namespace TarnCef

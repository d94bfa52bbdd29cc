// The payload index by alias: which entry of the payload's file cabinet a script's alias names.
//
// Built once from the entries; an alias is an entry's alias (CabinetEntry::alias) and compares
// exactly. Of several entries with one alias the last one
// counts, as a search from the last entry to the first finds it.
//
// The index is a table of slots (a part of the alias's hash and the entry's position) with open
// addressing, twice as large as the number of entries, so that a lookup reads one slot and then the
// entry it names. A product of some hundred thousand files makes both the table and the entries far
// larger than the processor's caches: a lookup then waits twice on memory. findAll looks up many
// aliases at once and asks for the slots and entries of the aliases ahead before it reads those of
// the current one, so that these waits overlap instead of adding up.
//
// The entries and their cabinet are borrowed: they must stay unchanged while the index is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PayloadEntries.h"

class PayloadAliasIndex {
 public:
  explicit PayloadAliasIndex(const PayloadEntries& entries);
  PayloadAliasIndex(const PayloadAliasIndex&) = delete;
  PayloadAliasIndex& operator=(const PayloadAliasIndex&) = delete;

  // The position of the last entry whose alias is `alias`; -1 when none.
  int find(std::string_view alias) const;

  // out[i] = find(alias(i)) for i in [0, count). `alias` is called twice for each i, the views it
  // returns are read at once.
  template <typename AliasOf>
  void findAll(size_t count, AliasOf alias, int* out) const;

 private:
  // A slot: the upper half of the alias's hash and the entry's position + 1; 0 when empty.
  using Slot = uint64_t;
  // Aliases looked up ahead of the current one in findAll.
  static constexpr size_t kAhead = 8;

  static uint64_t hashOf(std::string_view alias);
  static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  std::string_view aliasAt(int entry) const { return entries_.at(entry).alias(); }
  size_t home(uint64_t hash) const { return static_cast<size_t>(hash) & mask_; }
  void insert(int entry, uint64_t hash);
  // The probe for `alias` from its home slot; -1 when none.
  int probe(std::string_view alias, uint64_t hash) const;
  // The entry of the first slot from the home slot whose tag matches, or the empty slot's -1: what
  // findAll fetches ahead; probe confirms it.
  int firstCandidate(uint64_t hash) const;

  const PayloadEntries& entries_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

template <typename AliasOf>
void PayloadAliasIndex::findAll(size_t count, AliasOf alias, int* out) const {
  // Three steps over a window of aliases: hash alias i and fetch its home slot; kAhead aliases
  // later read that slot and fetch the entry it names; kAhead later again compare the alias with
  // that entry (when the slot was not the right one, the full probe follows). Each pass takes the
  // steps from the oldest alias to the newest, so that a ring position is read before it is reused.
  uint64_t hashes[2 * kAhead];
  int candidates[kAhead];
  for (size_t i = 0; i < count + 2 * kAhead; ++i) {
    if (i >= 2 * kAhead) {
      const size_t k = i - 2 * kAhead;
      const int candidate = candidates[k % kAhead];
      const std::string_view key = alias(k);
      if (candidate < 0) {
        out[k] = -1;
      } else if (aliasAt(candidate) == key) {
        out[k] = candidate;
      } else {
        out[k] = probe(key, hashes[k % (2 * kAhead)]);
      }
    }
    if (i >= kAhead && i - kAhead < count) {
      const size_t j = i - kAhead;
      const int candidate = firstCandidate(hashes[j % (2 * kAhead)]);
      candidates[j % kAhead] = candidate;
      if (candidate >= 0) __builtin_prefetch(entries_.at(candidate).aliasBytes());
    }
    if (i < count) {
      const uint64_t hash = hashOf(alias(i));
      hashes[i % (2 * kAhead)] = hash;
      __builtin_prefetch(&slots_[home(hash)]);
    }
  }
}

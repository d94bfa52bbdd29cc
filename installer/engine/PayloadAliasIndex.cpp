#include "engine/PayloadAliasIndex.h"

#include <functional>

namespace {

// Entries hashed ahead of the one being inserted while the index is built.
constexpr int kBuildAhead = 8;

}  // namespace

PayloadAliasIndex::PayloadAliasIndex(const PayloadEntries& entries) : entries_(entries) {
  const int count = entries.count();
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(count)) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
  // Entries in order, so that a later entry of an alias takes the slot of an earlier one; the home
  // slots of the entries ahead are fetched while the current one goes in.
  uint64_t hashes[kBuildAhead];
  for (int i = 0; i < count + kBuildAhead; ++i) {
    if (i >= kBuildAhead) insert(i - kBuildAhead, hashes[i % kBuildAhead]);
    if (i < count) {
      const uint64_t hash = hashOf(aliasAt(i));
      hashes[i % kBuildAhead] = hash;
      __builtin_prefetch(&slots_[home(hash)], 1);
    }
  }
}

uint64_t PayloadAliasIndex::hashOf(std::string_view alias) {
  return std::hash<std::string_view>()(alias);
}

void PayloadAliasIndex::insert(int entry, uint64_t hash) {
  const uint32_t tag = tagOf(hash);
  const Slot filled = (static_cast<uint64_t>(tag) << 32) | static_cast<uint32_t>(entry + 1);
  for (size_t s = home(hash);; s = (s + 1) & mask_) {
    Slot& slot = slots_[s];
    if (slot == 0) {
      slot = filled;
      return;
    }
    if (static_cast<uint32_t>(slot >> 32) == tag &&
        aliasAt(static_cast<int>(static_cast<uint32_t>(slot)) - 1) == aliasAt(entry)) {
      slot = filled;  // the later entry of the alias
      return;
    }
  }
}

int PayloadAliasIndex::firstCandidate(uint64_t hash) const {
  const uint32_t tag = tagOf(hash);
  for (size_t s = home(hash);; s = (s + 1) & mask_) {
    const Slot slot = slots_[s];
    if (slot == 0) return -1;
    if (static_cast<uint32_t>(slot >> 32) == tag)
      return static_cast<int>(static_cast<uint32_t>(slot)) - 1;
  }
}

int PayloadAliasIndex::probe(std::string_view alias, uint64_t hash) const {
  const uint32_t tag = tagOf(hash);
  for (size_t s = home(hash);; s = (s + 1) & mask_) {
    const Slot slot = slots_[s];
    if (slot == 0) return -1;
    if (static_cast<uint32_t>(slot >> 32) != tag) continue;
    const int entry = static_cast<int>(static_cast<uint32_t>(slot)) - 1;
    if (aliasAt(entry) == alias) return entry;
  }
}

int PayloadAliasIndex::find(std::string_view alias) const { return probe(alias, hashOf(alias)); }

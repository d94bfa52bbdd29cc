// A hash table of slots held in one array (open addressing, linear probing): a look-up reads the
// slot its hash points at and the few that follow, where a node-based table reads a bucket and
// then a node somewhere on the heap (and an erase the node before it as well). Erasing moves later
// slots of the probe run back into the gap, so that no tombstones pile up; the table grows, and
// never shrinks until it is cleared.
//
// A Slot is default-constructible as empty and movable, and answers empty() and hashValue() (the
// hash it was placed by). A slot's address holds until the next add, remove or clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace TarnCef {

template <typename Slot>
class ProbedTable {
 public:
  // The first slot from the hash's home that the predicate accepts, or null when the probe meets an
  // empty slot first.
  template <typename Match>
  Slot* find(size_t hash, Match match) {
    if (size_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; !slots_[at].empty(); at = (at + 1) & mask) {
      if (match(slots_[at])) return &slots_[at];
    }
    return nullptr;
  }

  // An empty slot in the hash's probe run, for the caller to fill with an entry of that hash; the
  // table counts it as held from now on.
  Slot& add(size_t hash) {
    // At most 0.7 full, so that probes stay short (a fuller half costs a large table less memory
    // than the few more slots a probe reads).
    if ((size_ + 1) * 10 > slots_.size() * 7) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    ++size_;
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (!slots_[at].empty()) at = (at + 1) & mask;
    return slots_[at];
  }

  // Empties a held slot of this table.
  void remove(Slot* slot) {
    const size_t mask = slots_.size() - 1;
    size_t hole = static_cast<size_t>(slot - slots_.data());
    // Backward shift: each later slot of the run whose home lies at or before the hole moves into
    // it, so that no probe ever stops early at the freed slot.
    for (size_t next = (hole + 1) & mask; !slots_[next].empty(); next = (next + 1) & mask) {
      const size_t home = slots_[next].hashValue() & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots_[hole] = std::move(slots_[next]);
        hole = next;
      }
    }
    slots_[hole] = Slot();
    --size_;
  }

  // Empties every held slot the predicate accepts in one pass over the table, which keeps its
  // size: for many slots at once, where removing them one by one would move later slots of their
  // runs back each time. The slots kept are placed again (into a new array) only when some stay.
  template <typename Drop>
  void removeWhere(Drop drop) {
    size_t kept = 0;
    for (Slot& slot : slots_) {
      if (slot.empty()) continue;
      if (drop(slot)) {
        slot = Slot();
      } else {
        ++kept;
      }
    }
    const bool dropped = kept != size_;
    size_ = kept;
    // A kept slot may lie past an emptied one of its run: each is placed again from its home.
    if (dropped && kept != 0) rehash(slots_.size());
  }

  void clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
  }
  void swap(ProbedTable& other) noexcept {
    slots_.swap(other.slots_);
    std::swap(size_, other.size_);
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The slots the table has, held or not.
  size_t slotCount() const { return slots_.size(); }

  template <typename Visit>
  void forEach(Visit visit) {
    for (Slot& slot : slots_) {
      if (!slot.empty()) visit(slot);
    }
  }
  template <typename Visit>
  void forEach(Visit visit) const {
    for (const Slot& slot : slots_) {
      if (!slot.empty()) visit(slot);
    }
  }

 private:
  // Moves the entries into a table of `slotCount` slots (a power of two).
  void rehash(size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
      if (slot.empty()) continue;
      size_t at = slot.hashValue() & mask;
      while (!slots_[at].empty()) at = (at + 1) & mask;
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace TarnCef

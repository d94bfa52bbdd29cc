/*
 * Adds and finds names by linear probing: the hash, masked to the table's size, picks the first
 * slot, and the walk goes on, wrapping at the end, to a match or an empty slot. So the size must
 * stay a power of two, and growth must always leave empty slots to stop a walk. Callers pass the
 * same variable table to add and find, because the slots hold no text of their own.
 */
#include "engine/VariableIndex.h"

namespace {

unsigned char folded(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

uint64_t VariableIndex::hashOf(const char* name) {
  // FNV-1a over the folded bytes, its bits then mixed so that the low ones pick slots evenly.
  uint64_t h = 14695981039346656037ull;
  for (const char* p = name; *p; ++p) {
    h ^= folded(*p);
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

bool VariableIndex::sameName(const char* a, const char* b) {
  for (int i = 0; i < LongText::kSize; ++i) {
    const unsigned char ca = folded(a[i]);
    if (ca != folded(b[i])) return false;
    if (ca == '\0') return true;
  }
  return true;
}

void VariableIndex::clear() {
  slots_.clear();
  used_ = 0;
}

void VariableIndex::reserve(int count) {
  size_t capacity = slots_.empty() ? 16 : slots_.size();
  while (capacity < 2 * static_cast<size_t>(count > 0 ? count : 0)) capacity *= 2;
  if (capacity > slots_.size()) grow(capacity);
}

void VariableIndex::grow(size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.position < 0) continue;
    // The stored hash is enough to place the slot again, so growing reads no names and needs no
    // table.
    size_t at = static_cast<size_t>(slot.hash) & mask;
    while (slots_[at].position >= 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void VariableIndex::add(const PArray<VariableRecord>& table, int position) {
  // Growth comes before the probe because it moves slots. With 16 slots and 8 used, 2 * 9 > 16
  // doubles them to 32.
  if (2 * (used_ + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
  const char* name = table.at(position).name.c_str();
  const uint64_t hash = hashOf(name);
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  for (; slots_[at].position >= 0; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    // The position is checked first, since the table may have shrunk since the slot was filled.
    if (slot.hash == hash && slot.position < table.count() &&
        sameName(table.at(slot.position).name.c_str(), name)) {
      slot.position = position;
      return;
    }
  }
  slots_[at] = Slot{hash, position};
  ++used_;
}

VariableIndex::Found VariableIndex::find(const PArray<VariableRecord>& table,
                                         const char* name) const {
  Found found;
  if (slots_.empty()) return found;
  const uint64_t hash = hashOf(name);
  const size_t mask = slots_.size() - 1;
  for (size_t at = static_cast<size_t>(hash) & mask; slots_[at].position >= 0;
       at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash != hash) continue;
    if (slot.position < table.count() && sameName(table.at(slot.position).name.c_str(), name)) {
      found.position = slot.position;
      return found;
    }
    // The walk goes on, as the name may still sit in a later slot.
    found.stale = true;
  }
  return found;
}

/*
 * Keeps the names in an open-addressing hash table with linear probing, built once by the
 * constructors and only read by the lookups.
 */
#include "scene/ErasedNames.h"

#include <functional>
#include <utility>

namespace TarnCef {

namespace {

size_t hashOf(std::string_view name) { return std::hash<std::string_view>()(name); }

// The slot comes from the low bits of the hash, so the high bits tell apart names that meet in one
// probe run.
uint32_t tagOf(size_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }

}  // namespace

ErasedNames::ErasedNames(std::vector<std::string_view> names) : names_(std::move(names)) {
  build(nullptr);
}

ErasedNames::ErasedNames(const std::vector<std::string>& names)
    : names_(names.begin(), names.end()) {
  build(nullptr);
}

ErasedNames::ErasedNames(std::vector<std::string_view> names, const std::vector<size_t>& hashes)
    : names_(std::move(names)) {
  build(&hashes);
}

void ErasedNames::build(const std::vector<size_t>* hashes) {
  const std::vector<std::string_view>& names = names_;
  // A power of two, so that the mask can wrap positions, and at least twice the names, so that a
  // probe always meets an empty slot: 20 names give 64 slots.
  size_t size = 16;
  while (size < names.size() * 2) size *= 2;
  mask_ = size - 1;
  slots_.assign(size, Slot());
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t hash = hashes ? (*hashes)[i] : hashOf(names[i]);
    const uint32_t tag = tagOf(hash);
    size_t slot = hash & mask_;
    bool known = false;
    for (; slots_[slot].position != 0; slot = (slot + 1) & mask_) {
      if (slots_[slot].tag == tag && names_[slots_[slot].position - 1] == names[i]) {
        known = true;
        break;
      }
    }
    // A repeated name keeps the position of its first occurrence.
    if (known) continue;
    slots_[slot] = Slot{static_cast<uint32_t>(i + 1), tag};
  }
}

bool ErasedNames::contains(std::string_view name) const {
  const size_t hash = hashOf(name);
  const uint32_t tag = tagOf(hash);
  for (size_t slot = hash & mask_; slots_[slot].position != 0; slot = (slot + 1) & mask_) {
    if (slots_[slot].tag == tag && names_[slots_[slot].position - 1] == name) return true;
  }
  return false;
}

bool ErasedNames::coversValue(std::string_view value) const {
  if (contains(value)) return true;
  // Cuts at each slash from the right: "/a/b/c" tries "/a/b", then "/a". A leading slash ends the
  // loop, which also keeps slash - 1 from wrapping.
  for (size_t slash = value.rfind('/'); slash != std::string_view::npos && slash > 0;
       slash = value.rfind('/', slash - 1)) {
    if (contains(value.substr(0, slash))) return true;
  }
  return false;
}

}  // namespace TarnCef

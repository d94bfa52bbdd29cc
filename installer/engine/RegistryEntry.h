// One key path to visit in a registry search; a PArray of them is the work list of the wildcard
// readers (ExpandRegistryWildcards.h).
#pragma once

#include <cstdint>

#include "engine/FixedText.h"

struct RegistryEntry {
  // Set by the user of the entry: the wildcard readers keep there the position in path from which
  // the next wildcard is looked for; kNoWildcard or more means there is none.
  static constexpr uint16_t kNoWildcard = 512;

  FixedText<64> name;   // a value name (at most 63 bytes); empty in the wildcard readers
  FixedText<512> path;  // a key path below a root, "\" separated, possibly with wildcards
  uint16_t extra = 0;

  RegistryEntry() = default;
  // Each text cut to its width (null: empty).
  RegistryEntry(const char* path, uint16_t extra, const char* name)
      : name(name), path(path), extra(extra) {}
};

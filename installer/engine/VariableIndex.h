// The name index of the variable table: a flat open-addressing table from the hash of a name (ASCII
// letters folded to lower case) to the position of its record.
//
// The index keeps no copy of the names: a slot holds the hash and the position, and a lookup
// confirms its candidates against the names in the table. Adding a name that is already indexed
// moves it to the new position, so each name leads to its last record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/VariableRecord.h"
#include "tutils/PArray.h"

class VariableIndex {
 public:
  // What a lookup found.
  struct Found {
    int position = -1;   // the record holding the name, -1 when none
    bool stale = false;  // a slot with the name's hash led to a record holding another name
  };

  // Folded hash of a name: the same for names that differ only in the case of ASCII letters.
  static uint64_t hashOf(const char* name);
  // Names compare without regard to ASCII case, over at most 1024 bytes.
  static bool sameName(const char* a, const char* b);

  void clear();
  // Room for `count` names without the table growing.
  void reserve(int count);
  // Indexes the record at `position` of the table under its name.
  void add(const PArray<VariableRecord>& table, int position);
  Found find(const PArray<VariableRecord>& table, const char* name) const;

 private:
  struct Slot {
    uint64_t hash = 0;
    int position = -1;  // -1: empty
  };
  void grow(size_t capacity);

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t used_ = 0;
};

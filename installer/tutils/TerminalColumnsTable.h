// The table of the columns a terminal gives Unicode characters, generated from the Unicode data
// files by scripts/gen-terminal-columns.py (the rules are written there): the ranges of characters
// of 0 and of 2 columns, ascending and apart; every code point outside them takes 1.
#pragma once

#include <cstddef>

namespace TUtils {

struct ColumnRange {
  unsigned first;
  unsigned last;
  int columns;  // 0 or 2
};

// The version of Unicode the table was made from ("15.0.0").
extern const char kTerminalColumnsUnicodeVersion[];
extern const ColumnRange kColumnRanges[];
extern const size_t kColumnRangeCount;

}  // namespace TUtils

/*
 * Finds a character's width by binary search in the generated range table, and adds the widths up
 * over UTF-8 text decoded one character at a time.
 */
#include "tutils/TerminalColumns.h"

#include <algorithm>

#include "tutils/TerminalColumnsTable.h"
#include "tutils/Utf8Decode.h"

namespace TUtils {

int terminalColumns(unsigned c) {
  const ColumnRange* end = kColumnRanges + kColumnRangeCount;
  // The first range that ends at c or later.
  const ColumnRange* range = std::lower_bound(
      kColumnRanges, end, c, [](const ColumnRange& r, unsigned value) { return r.last < value; });
  // The search compares range ends only, so c may lie in the gap before the range it found.
  return range != end && range->first <= c ? range->columns : 1;
}

long utf8TerminalColumns(const char* text, size_t length) {
  long columns = 0;
  for (size_t i = 0; i < length;) {
    unsigned c = 0;
    const int n = utf8Decode(text + i, length - i, &c);
    if (n == 0) {
      ++columns;
      ++i;
      continue;
    }
    columns += terminalColumns(c);
    i += static_cast<size_t>(n);
  }
  return columns;
}

}  // namespace TUtils

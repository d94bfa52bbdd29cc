#include "tutils/TerminalColumns.h"

#include "tutils/Utf8Decode.h"

namespace TUtils {

namespace {

struct Range {
  unsigned first;
  unsigned last;
};

// East Asian wide and full-width blocks (two columns), in ascending order.
const Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks and zero-width characters (no column of their own), in ascending order.
const Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

template <size_t N>
bool inRanges(const Range (&ranges)[N], unsigned c) {
  // Few ranges: a linear walk that stops at the first range beyond c.
  for (const Range& r : ranges) {
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

}  // namespace

int terminalColumns(unsigned c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if (c < 0x300) return 1;
  if (inRanges(kZeroWidth, c)) return 0;
  return inRanges(kWide, c) ? 2 : 1;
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

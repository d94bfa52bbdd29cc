/*
 * Reads the sign by hand and the digits into 64 bits, then checks the range before narrowing, so
 * out is written only on success.
 */
#include "bridge/ListValueItems.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace TarnCef {

bool readIntLikeStream(std::string_view text, int& out) {
  size_t i = 0;
  while (i < text.size() && isListSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digit must follow the sign directly, so "+-5" and "- 5" fail here.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  uint64_t magnitude = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  auto result = std::from_chars(first, last, magnitude);
  if (result.ec != std::errc()) return false;  // beyond 64 bits: out of range as well
  // The negative side reaches one further: 2147483648 passes with a minus sign and fails without
  // one.
  const uint64_t limit = negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX);
  if (magnitude > limit) return false;
  out = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

}  // namespace TarnCef

// Fast readers of list value texts for the renderer transfer: the same results as the scene's
// parseListValue and textToInt (string-stream reading), failures included, without building a
// stream per item, so a list of a million numbers is read in a fraction of a second.
#pragma once

#include <string_view>

namespace TarnCef {

// Calls fn(item) for each item of a list text, as parseListValue cuts them: nothing for an empty
// text or one without "(" or without a ")" after it; otherwise the text between the first "(" and
// the last ")" is cut at every ","; empty pieces are dropped and each piece is trimmed of space,
// tab, line feed, vertical tab, form feed and carriage return (a piece of white space alone gives
// an empty item).
template <typename Fn>
void forEachListItem(std::string_view text, Fn&& fn);

// Reads an int as a string stream does: leading white space skipped, an optional sign, then at
// least one digit; the text after the number is ignored. False (out unchanged) when no number
// starts the text or it lies outside the int range.
bool readIntLikeStream(std::string_view text, int& out);

// ---- implementation ----

inline bool isListSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Fn>
void forEachListItem(std::string_view text, Fn&& fn) {
  if (text.empty()) return;
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return;
  const size_t close = text.rfind(')');
  if (close == std::string_view::npos || close < open) return;
  const std::string_view inner = text.substr(open + 1, close - open - 1);
  size_t from = 0;
  while (from <= inner.size()) {
    size_t cut = inner.find(',', from);
    if (cut == std::string_view::npos) cut = inner.size();
    if (cut > from) {
      size_t b = from, e = cut;
      while (b < e && isListSpace(inner[b])) ++b;
      while (e > b && isListSpace(inner[e - 1])) --e;
      fn(inner.substr(b, e - b));
    }
    from = cut + 1;
  }
}

}  // namespace TarnCef

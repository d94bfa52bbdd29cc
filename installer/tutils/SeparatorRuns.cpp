/*
 * Copies the text in one pass, looking at what stands before each separator run to decide how much
 * of it survives.
 */
#include "tutils/SeparatorRuns.h"

namespace TUtils {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the separators at `at` directly follow "<letters>:" with at least two letters.
bool followsScheme(std::string_view text, size_t at) {
  // For "C:\\dir" at is 2, so the test fails before text[at - 3] could reach outside the text.
  if (at < 3 || text[at - 1] != ':') return false;
  return isAsciiLetter(text[at - 2]) && isAsciiLetter(text[at - 3]);
}

}  // namespace

std::string collapseSeparatorRuns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (!isSeparator(text[i])) {
      out.push_back(text[i++]);
      continue;
    }
    size_t end = i;
    while (end < text.size() && isSeparator(text[end])) ++end;
    const bool meaningful = i == 0 || followsScheme(text, i);
    const size_t keep = meaningful ? end - i : 1;
    // The tail is kept: "a/\b" has its run at 1 to 3, so "\" remains.
    out.append(text.substr(end - keep, keep));
    i = end;
  }
  return out;
}

}  // namespace TUtils

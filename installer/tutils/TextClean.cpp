/*
 * Edits NUL-terminated text inside the caller's own buffer; the result is at most as long as the
 * input, so no extra room is needed. Removing and trimming work directly on the buffer, while
 * squeezing builds its result in strings and copies it back. Each function writes the terminator
 * last.
 */
#include "tutils/TextClean.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tutils/AsciiChars.h"

namespace TUtils {

int removeChar(char* text, char c, int n) {
  if (!text) return -1;
  int removed = 0;
  char* w = text;
  for (const char* r = text; *r; ++r) {
    if (*r == c && (n < 0 || removed < n)) {
      ++removed;
      continue;
    }
    *w++ = *r;
  }
  *w = '\0';
  return removed;
}

int trimSpaces(char* text) {
  if (!text) return 0;
  std::size_t length = std::strlen(text);
  std::size_t begin = 0;
  while (begin < length && isSpaceChar(text[begin])) ++begin;
  std::size_t end = length;
  while (end > begin && isSpaceChar(text[end - 1])) --end;
  // Source and target can overlap, hence memmove: "  ab " has begin 2 and end 4, keeps two bytes
  // and returns 3.
  std::memmove(text, text + begin, end - begin);
  text[end - begin] = '\0';
  return static_cast<int>(length - (end - begin));
}

namespace {

bool inSet(char b, const char* set, char c) {
  // strchr also finds the set's terminator, so without this test a NUL byte would count as a
  // member.
  if (b == '\0') return false;
  if (!set) return b == c;
  return std::strchr(set, b) != nullptr;
}

// The forward walk of squeezeChars over `in`.
std::string squeezeForward(const std::string& in, char c, const char* set) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    char kept = in[i++];
    out.push_back(kept);
    // With c = 0 and the set " ", "aa b" becomes "ab", because the repeated a starts the dropping
    // and the space then falls too; "a b" stays.
    if (c != '\0') {
      if (kept == c) {
        while (i < in.size() && inSet(in[i], set, c)) ++i;
      }
    } else if (i < in.size() && in[i] == kept) {
      while (i < in.size() && (in[i] == kept || inSet(in[i], set, c))) ++i;
    }
  }
  return out;
}

}  // namespace

int squeezeChars(char* text, char c, const char* set, int direction) {
  if (!text || !*text) return -1;
  std::string in(text);
  std::string out;
  if (direction == 1) {
    std::string reversed(in.rbegin(), in.rend());
    out = squeezeForward(reversed, c, set);
    std::reverse(out.begin(), out.end());
  } else {
    out = squeezeForward(in, c, set);
  }
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = '\0';
  return static_cast<int>(in.size() - out.size());
}

}  // namespace TUtils

#include "engine/ScriptWords.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tutils/AsciiChars.h"

bool beginsWithIgnoreCase(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  for (; *prefix; ++text, ++prefix) {
    if (!*text || TUtils::asciiLower(*text) != TUtils::asciiLower(*prefix)) return false;
  }
  return true;
}

int readScriptInt(const char* text) {
  if (!text) return 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::vector<std::string> splitWordList(const char* text) {
  std::vector<std::string> pieces;
  if (!text) return pieces;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == ';' || *p == '\0') {
      pieces.emplace_back(start, p);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return pieces;
}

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
  // The common case at once: up to nine digits, maybe after a minus, and no blank before them
  // (what strtoll would read the same way, without its locale's look-ups).
  const char* p = text + (*text == '-' ? 1 : 0);
  if (*p >= '0' && *p <= '9') {
    int value = 0;
    int digits = 0;
    for (; digits < 9 && *p >= '0' && *p <= '9'; ++p, ++digits) value = value * 10 + (*p - '0');
    if (!(*p >= '0' && *p <= '9')) return *text == '-' ? -value : value;
  }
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

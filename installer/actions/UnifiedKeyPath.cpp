/*
 * Normalizes a key path in one pass, then trims its end; null gives "".
 */
#include "actions/UnifiedKeyPath.h"

std::string unifiedKeyPath(const char* keyPath) {
  std::string out;
  if (!keyPath) return out;
  for (const char* p = keyPath; *p; ++p) {
    const char c = *p == '/' ? '\\' : *p;
    // Empty output counts as a separator, so "//A//B" gives "A\B".
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

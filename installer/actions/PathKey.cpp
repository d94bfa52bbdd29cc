/*
 * Compares paths as text alone: links and "." or ".." parts are not resolved.
 */
#include "actions/PathKey.h"

std::string pathKey(const std::string& path) {
  std::string key;
  key.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i] == '/' ? '\\' : path[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A doubled separator counts once, but for the two that open a network path.
    if (c == '\\' && !key.empty() && key.back() == '\\' && i > 1) continue;
    key += c;
  }
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

bool pathIsWithin(const std::string& path, const std::string& folder) {
  const std::string p = pathKey(path);
  const std::string f = pathKey(folder);
  if (f.empty()) return false;
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\');
}

/*
 * Splits a recorded key path into components and deletes the deepest ones through
 * deleteRegistrySubkey. A deletion that fails is left out of the count and does not stop the loop.
 */
#include "actions/RemoveRegistryKeyLevels.h"

#include <string>
#include <vector>

#include "actions/DeleteRegistrySubkey.h"
#include "actions/UnifiedKeyPath.h"

int removeRegistryKeyLevels(const char* rootName, const char* keyPath, int levels) {
  if (!rootName || !keyPath || levels < 1) return -1;
  std::vector<std::string> parts;
  const std::string path = unifiedKeyPath(keyPath);
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  const int k = static_cast<int>(parts.size());
  // A path with too few components deletes nothing.
  if (k < levels) return 0;
  int removed = 0;
  for (int i = 0; i < levels; ++i) {
    std::string parent;
    // For A\B\C and two levels, the first pass deletes C from A\B, the second B from A.
    for (int j = 0; j <= k - 2 - i; ++j) parent += (j ? "\\" : "") + parts[j];
    if (deleteRegistrySubkey(rootName, parent.c_str(), parts[k - 1 - i].c_str()) == 0) ++removed;
  }
  return removed;
}

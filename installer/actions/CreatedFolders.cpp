/*
 * Keeps a set of folder keys made by pathKey and answers questions about a path by climbing from
 * it through its parents. add fills the set first; the queries only read it. The climb ends when
 * the visitor returns false or no separator is left.
 */
#include "actions/CreatedFolders.h"

#include "actions/PathKey.h"
#include "plat/FileOps.h"

namespace {

// The path without trailing separators, then each folder that holds it, outermost last.
template <typename Visit>
void walkUp(std::string path, const Visit& visit) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  while (!path.empty()) {
    if (!visit(path)) return;
    const size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) return;
    path.resize(sep);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  }
}

}  // namespace

void CreatedFolders::add(const CreatedDirRecord& record) {
  for (const std::string& folder : createdDirLevels(record)) keys_.insert(pathKey(folder));
}

bool CreatedFolders::isCreated(const std::string& folder) const {
  return !folder.empty() && keys_.count(pathKey(folder)) != 0;
}

bool CreatedFolders::holds(const std::string& path) const {
  bool held = false;
  bool first = true;
  walkUp(path, [&](const std::string& folder) {
    // The first visit is the path itself, which doesn't count as lying below a created folder.
    held = !first && isCreated(folder);
    first = false;
    return !held;
  });
  return held;
}

std::string CreatedFolders::linkOnTheWay(const std::string& path) const {
  std::string link;
  if (keys_.empty()) return link;
  walkUp(path, [&](const std::string& folder) {
    if (isCreated(folder) && plat::isLink(folder)) link = folder;
    return link.empty();
  });
  return link;
}

int CreatedFolders::levelsToHold(const std::string& folder) const {
  int levels = 0;
  if (keys_.empty()) return levels;
  int level = 0;
  walkUp(folder, [&](const std::string& path) {
    ++level;
    if (isCreated(path)) levels = level;
    // The climb goes on past a match so the outermost one wins: with C:\A and C:\A\B created,
    // C:\A\B\C gives 2 at B, then 3 at A.
    return true;
  });
  return levels;
}

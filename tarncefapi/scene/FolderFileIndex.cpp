/*
 * Walks the tree by recursion, with the depth falling by one per level until it ends the walk.
 */
#include "scene/FolderFileIndex.h"

#include "plat/FileOps.h"

#include <vector>

namespace TarnCef {

void indexFolderFiles(const std::string& folder, FileIndex& index, int depth) {
  if (folder.empty() || depth <= 0) return;
  std::vector<plat::DirEntry> entries;
  if (!plat::listDirectory(folder, "*", entries)) return;
  for (const auto& entry : entries) {
    // These two would lead the walk back into the same folder or its parent.
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + "\\" + entry.name;
    if (entry.isDirectory) {
      indexFolderFiles(path, index, depth - 1);
    } else {
      index[entry.name] = path;
    }
  }
}

}  // namespace TarnCef

// An index of the files of a folder tree by file name.
#pragma once

#include <map>
#include <string>

namespace TarnCef {

// File name (with extension) -> full path ("<folder>\<name>").
using FileIndex = std::map<std::string, std::string>;

// Adds the files of the folder and of its subfolders down to the depth (1: the folder's own files;
// 0 or less: nothing). Subfolders are indexed where the walk meets them; a file met later replaces
// an earlier one of the same name. A folder that cannot be listed adds nothing.
void indexFolderFiles(const std::string& folder, FileIndex& index, int depth);

}  // namespace TarnCef

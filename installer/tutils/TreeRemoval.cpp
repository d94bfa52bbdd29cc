/*
 * Deletes files by pattern, whole trees, and chains of emptied folders, working on paths whose
 * separators are turned to backslashes. The two shorter forms of deleteFilesRecursive forward to
 * the longest, which descends first, then deletes the matches in the folder, then the folder
 * itself if nothing is left. removeEmptyDirectoryChain collects its candidates upwards before it
 * removes one, while removeDirectoryTree empties a folder from the inside out. Both refuse what
 * isRoot recognises, and that test relies on trailing separators having been cut beforehand.
 */
#include "tutils/TreeRemoval.h"

#include <string>
#include <vector>

#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "tutils/DirListing.h"
#include "tutils/FileSystem.h"
#include "tutils/PathClean.h"

namespace {

// A folder itself, not a link to one.
bool isRealFolder(const std::string& path) {
  return !plat::isLink(path) && plat::isDirectory(path);
}

// Works on a NUL-terminated copy because unifySeparators edits a char buffer in place; text after
// an embedded NUL would be dropped.
std::string unified(std::string text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  TUtils::unifySeparators(buf.data(), '\\');
  return std::string(buf.data());
}

// Turns "C:/a//" into "C:\a" and "C:\" into "C:", the form isRoot tests for; a lone "\" becomes
// empty.
std::string withoutTrailingSeparators(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  while (!p.empty() && p.back() == '\\') p.pop_back();
  return p;
}

// "C:", "\\server", "\\server\share", "" and "\" name roots that are never removed.
bool isRoot(const std::string& p) {
  if (p.empty() || p == "\\") return true;
  if (p.size() == 2 && p[1] == ':') return true;
  // In "\\server\share" no backslash follows the one before the share, so it is a root;
  // "\\server\share\x" has one and is not.
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    size_t server = p.find('\\', 2);
    if (server == std::string::npos) return true;
    return p.find('\\', server + 1) == std::string::npos;
  }
  return false;
}

std::string lastComponent(const std::string& p) {
  size_t sep = p.rfind('\\');
  return sep == std::string::npos ? p : p.substr(sep + 1);
}

// An empty folder (level 0), or one whose only entry is the expected child folder.
bool qualifies(const std::string& folder, const std::string& child, bool first) {
  // The machine's own folders are never removed (on Windows their attributes protect them).
  if (isRoot(folder) || plat::isKnownFolder(folder) || !isRealFolder(folder)) return false;
  if (plat::isReadOnly(folder)) return false;
  std::vector<plat::DirEntry> entries;
  if (!plat::listDirectory(folder, "*", entries)) return false;
  if (first) return entries.empty();
  // The child is still on disk while the chain is being collected, so a parent qualifies with
  // exactly that one entry, not with none.
  if (entries.size() != 1) return false;
  const plat::DirEntry& e = entries[0];
  if (e.name != child || e.isLink || !e.isDirectory) return false;
  return !plat::isReadOnly(folder + "\\" + child);
}

// Removes everything inside a folder; false when something stayed.
bool removeContents(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  if (!plat::listDirectory(folder, "*", entries)) return false;
  bool ok = true;
  // A failure is remembered but does not end the loop, so as much as possible is removed.
  for (const plat::DirEntry& e : entries) {
    std::string full = folder + "\\" + e.name;
    if (e.isLink || !e.isDirectory) {
      if (!plat::removeFile(full)) ok = false;
    } else {
      if (!removeContents(full) || !plat::removeDirectory(full)) ok = false;
    }
  }
  return ok;
}

}  // namespace

int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied) {
  return deleteFilesRecursive(folder, pattern, removeEmptied, nullptr);
}

int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied,
                         const std::function<bool(const std::string&)>& keep) {
  return deleteFilesRecursive(folder, pattern, removeEmptied, keep, nullptr);
}

int deleteFilesRecursive(const char* folder, const char* pattern, bool removeEmptied,
                         const std::function<bool(const std::string&)>& keep,
                         const std::function<void(const std::string&, bool)>& removed) {
  if (!folder || !pattern || !TUtils::fileExists(folder)) return -1;
  const std::string base(folder);
  int count = 0;
  {
    TUtils::DirListing sub;
    if (sub.list(unified(base + "/*").c_str())) {
      for (int i = 0; i < sub.count(); ++i) {
        std::string name = sub.at(i);
        if (!isRealFolder(name)) continue;
        int r = deleteFilesRecursive(name.c_str(), pattern, removeEmptied, keep, removed);
        // A subfolder can answer -1, which must not lower the total.
        if (r > 0) count += r;
      }
    }
  }
  {
    TUtils::DirListing files;
    if (files.list(unified(base + "/" + pattern).c_str())) {
      for (int i = 0; i < files.count(); ++i) {
        std::string name = files.at(i);
        if (keep && keep(unified(name))) continue;
        if (!isRealFolder(name) && deleteFile(name.c_str()) == 0 && removed)
          removed(unified(name), false);
        ++count;
      }
    }
  }
  if (removeEmptied) {
    TUtils::DirListing rest;
    // The folder is listed afresh after the deletions, so kept files, failed deletions and files
    // outside the pattern all hold it in place. `keep` is asked only about an empty folder, and
    // `removed` is called only once the removal succeeded.
    if (rest.list(unified(base + "/*").c_str()) && rest.isEmpty() &&
        !(keep && keep(withoutTrailingSeparators(unified(base)))) && removeDirectory(folder) == 0 &&
        removed) {
      removed(withoutTrailingSeparators(unified(base)), true);
    }
  }
  return count;
}

int removeEmptyDirectoryChain(const char* folder) {
  if (!folder) return 0;
  std::string cur = withoutTrailingSeparators(folder);
  if (cur.empty()) return 0;
  std::vector<std::string> chain;  // deepest first
  std::string child;
  // With "C:\a\b\c" empty and nothing else in a or b, the chain becomes c, b, a and the loop stops
  // at "C:".
  for (;;) {
    if (!qualifies(cur, child, chain.empty())) break;
    size_t sep = cur.rfind('\\');
    // Leaves before the folder is added, so a bare relative name is not removed: for "a\b" only b
    // can go.
    if (sep == std::string::npos) break;
    chain.push_back(cur);
    child = lastComponent(cur);
    cur = cur.substr(0, sep);
  }
  int removed = 0;
  for (const std::string& f : chain) {
    // A folder that stays keeps its parent from being empty, so the ancestors are not tried.
    if (!plat::removeDirectory(f)) break;
    ++removed;
  }
  return removed;
}

int removeDirectoryTree(const char* path) {
  if (!path || !*path) return 0;
  std::string p = withoutTrailingSeparators(unified(path));
  if (isRoot(p)) return 0;
  // Tested before the tree is entered, so that only the link goes and its target's contents stay.
  if (plat::isLink(p)) return plat::removeFile(p) ? 1 : 0;
  if (!plat::exists(p)) return 1;
  if (!plat::isDirectory(p)) return 0;
  // Both results are ignored: whether the path still exists afterwards decides the answer.
  removeContents(p);
  plat::removeDirectory(p);
  return plat::exists(p) ? 0 : 1;
}

#include "tutils/DirListing.h"

#include <algorithm>
#include <cstring>

#include "plat/Errors.h"
#include "plat/FileOps.h"

namespace TUtils {

namespace {
const size_t kMaxEntryNameBytes = 1040;
}

DirListing::DirListing(const char* pattern) { list(pattern); }

int DirListing::list(const char* pattern) {
  if (!pattern || !*pattern) return 0;
  std::string p(pattern);
  size_t sep = p.find_last_of("/\\");
  std::string folder = sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
  std::string wildcard = sep == std::string::npos ? p : p.substr(sep + 1);
  std::vector<plat::DirEntry> entries;
  if (!plat::listDirectory(folder.empty() ? "." : folder, wildcard, entries)) return 0;
  // A Windows search reports its "." and ".." entries, so it starts whenever the pattern matches
  // ".": only then does an empty folder give an empty listing rather than a failed search.
  if (entries.empty() && !plat::matchWildcard(wildcard, ".")) {
    plat::setLastError(plat::ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::vector<std::string> names;
  for (const plat::DirEntry& e : entries) {
    const std::string& n = e.name;
    if (n[0] == '.' && (n.size() == 1 || n[1] == '.')) continue;
    names.push_back(folder + (n.size() > kMaxEntryNameBytes ? n.substr(0, kMaxEntryNameBytes) : n));
  }
  names_.swap(names);
  cursor_ = 0;
  return 1;
}

const char* DirListing::at(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return names_[static_cast<size_t>(index)].c_str();
}

const char* DirListing::next() {
  if (cursor_ < 0 || cursor_ >= count()) return nullptr;
  return names_[static_cast<size_t>(cursor_++)].c_str();
}

void DirListing::sort() {
  std::sort(names_.begin(), names_.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;  // strcmp compares bytes as unsigned
  });
}

void DirListing::release() {
  names_.clear();
  names_.shrink_to_fit();
  cursor_ = 0;
}

}  // namespace TUtils

#include "actions/SamePlace.h"

#include "actions/PathKey.h"
#include "plat/FileIdentity.h"

namespace {

// Where a path leads: the identity of the nearest of it and its folders that is there (links
// followed), and the names below that one (pathKey, "" for the path itself). False when no part
// of it is there.
bool resolvedPlace(const std::string& path, plat::FileIdentity* found, std::string* below) {
  std::string part = path;
  below->clear();
  for (;;) {
    if (plat::fileIdentity(part, found, true)) return true;
    const size_t sep = part.find_last_of("\\/");
    if (sep == std::string::npos) return false;
    const std::string name = part.substr(sep + 1);
    if (!name.empty()) *below = pathKey(name) + (below->empty() ? "" : "\\" + *below);
    const bool driveRoot = sep == 2 && part[1] == ':';
    // The drive's root ("C:\") is the last folder tried.
    if (driveRoot && part.size() == 3) return false;
    part.resize(driveRoot ? 3 : sep);
    if (part.empty()) return false;
  }
}

}  // namespace

bool samePlace(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (pathKey(a) == pathKey(b)) return true;
  plat::FileIdentity first, second;
  std::string belowFirst, belowSecond;
  return resolvedPlace(a, &first, &belowFirst) && resolvedPlace(b, &second, &belowSecond) &&
         first.device == second.device && first.inode == second.inode && belowFirst == belowSecond;
}

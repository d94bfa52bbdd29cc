/*
 * Decides whether a folder may be deleted together with its contents. The candidate and each
 * protected folder go through the same splitPath, so both are compared as a root plus resolved
 * components rather than as raw text. The cheap tests on root and depth come first, and the
 * comparison with the protected folders runs only for a path that has a root and enough
 * components.
 */
#include "actions/RecursiveDeleteGuard.h"

#include <vector>

#include "plat/KnownFolders.h"
#include "plat/RegistryText.h"

namespace {

// The least number of components a folder needs after its drive or share.
constexpr size_t kLeastComponents = 2;

struct SplitPath {
  std::string root;  // "C:" or "\\server\share"; empty for a relative path
  std::vector<std::string> parts;
};

// Both slashes separate, and empty and "." components are dropped, so "a//b\.\c" gives a, b, c.
std::vector<std::string> components(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  // The added separator flushes the last component, which would otherwise stay in part.
  for (char c : text + "\\") {
    if (c != '\\' && c != '/') {
      part += c;
      continue;
    }
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      // A ".." with nothing left to remove is ignored, so "\App\..\..\Windows" ends as the single
      // component Windows.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

SplitPath splitPath(const std::string& path) {
  SplitPath split;
  // "C:App" depends on the drive's current folder, so without a separator after the colon the root
  // stays empty and the path counts as relative.
  const bool separatorAt2 = path.size() > 2 && (path[2] == '\\' || path[2] == '/');
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
      (path.size() == 2 || separatorAt2)) {
    split.root = std::string(1, static_cast<char>(path[0] & ~0x20)) + ":";
    split.parts = components(path.substr(2));
  } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
             (path[1] == '\\' || path[1] == '/')) {
    std::vector<std::string> all = components(path.substr(2));
    if (all.size() < 2) {
      // With no parts and this bare root, the caller refuses the path as a root.
      split.root = "\\\\";
      return split;  // a server without a share: a root
    }
    split.root = "\\\\" + all[0] + "\\" + all[1];
    split.parts.assign(all.begin() + 2, all.end());
  }
  return split;
}

// True when `outer` equals `inner` or holds it (component by component, ASCII case ignored).
bool holds(const SplitPath& outer, const SplitPath& inner) {
  if (!plat::asciiEqualNoCase(outer.root, inner.root) || outer.parts.size() > inner.parts.size()) {
    return false;
  }
  for (size_t i = 0; i < outer.parts.size(); ++i) {
    if (!plat::asciiEqualNoCase(outer.parts[i], inner.parts[i])) return false;
  }
  return true;
}

std::vector<std::string> protectedFolders() {
  std::vector<std::string> folders = {
      "C:\\Windows",
      "C:\\Windows\\System32",
      "C:\\Windows\\SysWOW64",
      "C:\\Users",
      "C:\\Users\\Public",
      "C:\\Program Files\\Common Files",
      "C:\\Program Files (x86)\\Common Files",
  };
  const plat::KnownFolder known[] = {
      plat::KnownFolder::ProgramFiles,
      plat::KnownFolder::ProgramFilesX86,
      plat::KnownFolder::ProgramData,
      plat::KnownFolder::UserProfile,
      plat::KnownFolder::Desktop,
      plat::KnownFolder::Documents,
      plat::KnownFolder::RoamingAppData,
      plat::KnownFolder::LocalAppData,
      plat::KnownFolder::Temp,
      plat::KnownFolder::PublicDesktop,
      plat::KnownFolder::CommonStartMenu,
      plat::KnownFolder::CommonPrograms,
      plat::KnownFolder::StartMenu,
      plat::KnownFolder::Programs,
  };
  // If a lookup gives an empty string, its split has an empty root and matches no candidate, since
  // those have a root by then.
  for (plat::KnownFolder folder : known) folders.push_back(plat::knownFolder(folder));
  return folders;
}

// Returns false in every case, so a caller can set the reason and refuse in one statement.
bool refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

bool recursiveDeleteAllowed(const char* folder, std::string* why) {
  if (!folder || !*folder) return refuse(why, "an empty path");
  const SplitPath path = splitPath(folder);
  if (path.root.empty()) return refuse(why, "a relative path");
  if (path.root == "\\\\" || path.parts.empty()) return refuse(why, "a drive or share root");
  if (path.parts.size() < kLeastComponents) return refuse(why, "a folder right below a root");
  for (const std::string& known : protectedFolders()) {
    // The candidate is the outer path: "C:\Users\Public" is refused, as it equals an entry, while
    // "C:\Program Files\Tarn" is not refused merely for lying inside Program Files.
    if (holds(path, splitPath(known))) return refuse(why, "a system or profile folder");
  }
  if (why) why->clear();
  return true;
}

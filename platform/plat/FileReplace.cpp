#include "plat/FileReplace.h"

#include "plat/ChangePoints.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/FreedTogether.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <set>
#include <vector>

namespace plat {

namespace {

bool fail(unsigned code) {
  setLastError(code);
  return false;
}

// The process's file-creation mask, read without changing it (Linux reports it in /proc).
mode_t currentUmask() {
  mode_t mask = 022;
  if (FileHandle f{std::fopen("/proc/self/status", "re")}) {
    char line[256];
    while (std::fgets(line, sizeof line, f.get())) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
  }
  return mask;
}

// Links followed at most, as the system's own path resolution does.
constexpr int kMaxLinks = 40;

// Longest part of the target's name that goes into a replacement file's name, and the parts
// around it.
constexpr size_t kReplacementStem = 64;
constexpr char kReplacementLead[] = "~";
constexpr char kReplacementTail[] = ".tmp";
// The random part that createTempFile puts between prefix and suffix.
constexpr size_t kRandomPart = 6;

// The folder (with its trailing separator) and the name prefix of the replacement files of a
// target; false for a target without a name.
bool replacementParts(std::string_view target, std::string* folder, std::string* prefix,
                      LinkAtTarget links = LinkAtTarget::kFollow) {
  const std::string resolved =
      links == LinkAtTarget::kFollow ? replacementTarget(target) : std::string(target);
  const size_t sep = resolved.find_last_of("\\/");
  *folder = sep == std::string::npos ? std::string(".\\") : resolved.substr(0, sep + 1);
  std::string name = sep == std::string::npos ? resolved : resolved.substr(sep + 1);
  if (name.empty()) return false;
  if (name.size() > kReplacementStem) name.resize(kReplacementStem);
  *prefix = kReplacementLead + name + ".";
  return true;
}

bool isAlphaNumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Host path of the final target of a link chain starting at hostPath; hostPath itself when it is
// not a link, "" when the chain loops or a link cannot be read.
std::string finalTargetHost(const std::string& hostPath) {
  std::string current = hostPath;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), &target[0], target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::string();
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return std::string();
    if (target[0] != '/') {
      size_t slash = current.rfind('/');
      target =
          (slash == std::string::npos ? std::string(".") : current.substr(0, slash)) + "/" + target;
    }
    current = absoluteHostPath(target);
  }
  return std::string();
}

}  // namespace

std::string replacementTarget(std::string_view path) {
  const std::string host = toHostPath(path);
  if (host.empty()) return std::string(path);
  const std::string target = finalTargetHost(host);
  if (target.empty() || target == host) return std::string(path);
  return toWindowsPath(target);
}

bool replaceFile(std::string_view from, std::string_view to) {
  return replaceFile(from, to, LinkAtTarget::kFollow);
}

bool replaceFile(std::string_view from, std::string_view to, LinkAtTarget links) {
  std::string a = toHostPath(from), b = toHostPath(to);
  if (!b.empty() && links == LinkAtTarget::kFollow) {
    // A link stays a link: what it leads to is replaced.
    b = finalTargetHost(b);
    if (b.empty()) return fail(ERROR_CANT_RESOLVE_FILENAME);
  }
  if (a.empty() || b.empty()) return fail(ERROR_INVALID_NAME);
  struct stat src;
  if (::lstat(a.c_str(), &src) != 0)
    return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(errno));
  if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
  mode_t mode;
  struct stat dst;
  bool haveTarget = false;
  // A link that is replaced itself lends the new file nothing of what it leads to.
  const int found =
      links == LinkAtTarget::kFollow ? ::stat(b.c_str(), &dst) : ::lstat(b.c_str(), &dst);
  if (found == 0 && S_ISLNK(dst.st_mode)) {
    mode = 0666 & ~currentUmask();
  } else if (found == 0) {
    haveTarget = true;
    if (S_ISDIR(dst.st_mode) || (dst.st_mode & S_IWUSR) == 0) return fail(ERROR_ACCESS_DENIED);
    if (dst.st_dev != src.st_dev) return fail(ERROR_NOT_SAME_DEVICE);
    mode = dst.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = 0666 & ~currentUmask();
  } else {
    return fail(winErrorFromErrno(errno));
  }
  // Owner and group first: changing them may clear set-id bits, which the mode then restores. A
  // process that may not give the file away keeps what it can (the group of its own groups).
  if (haveTarget && (src.st_uid != dst.st_uid || src.st_gid != dst.st_gid) &&
      ::chown(a.c_str(), dst.st_uid, dst.st_gid) != 0 && src.st_gid != dst.st_gid) {
    ::chown(a.c_str(), static_cast<uid_t>(-1), dst.st_gid);
  }
  if (::chmod(a.c_str(), mode) != 0) return fail(winErrorFromErrno(errno));
  // The file replaced is freed with the others (FreedTogether.h).
  if (haveTarget) FreedTogether::holdBeforeRemoval(b);
  if (::rename(a.c_str(), b.c_str()) != 0) {
    int err = errno;
    if (::chown(a.c_str(), src.st_uid, src.st_gid) != 0) {
      // Given away already: the file stays with its new owner, and is removed by its writer.
    }
    ::chmod(a.c_str(), src.st_mode & 07777);
    if (err == EXDEV) return fail(ERROR_NOT_SAME_DEVICE);
    if (err == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    return fail(winErrorFromErrno(err));
  }
  noteRename(a, b);
  return true;
}

std::string createReplacementFile(std::string_view target) {
  return createReplacementFile(target, LinkAtTarget::kFollow);
}

std::string createReplacementFile(std::string_view target, LinkAtTarget links) {
  std::string folder, prefix;
  if (!replacementParts(target, &folder, &prefix, links)) {
    setLastError(ERROR_INVALID_NAME);
    return std::string();
  }
  return createTempFile(folder, prefix, kReplacementTail);
}

int removeReplacementLeftovers(std::string_view target) {
  return removeReplacementLeftovers(std::vector<std::string>{std::string(target)});
}

int removeReplacementLeftovers(const std::vector<std::string>& targets) {
  // The name prefixes of the targets, by folder.
  std::map<std::string, std::set<std::string>> prefixes;
  for (const std::string& target : targets) {
    std::string folder, prefix;
    if (replacementParts(target, &folder, &prefix)) prefixes[folder].insert(prefix);
  }
  const std::string tail = kReplacementTail;
  int removed = 0;
  for (const auto& [folder, wanted] : prefixes) {
    std::vector<DirEntry> entries;
    if (!listDirectory(folder, "*", entries)) continue;
    for (const DirEntry& entry : entries) {
      const std::string& name = entry.name;
      if (entry.isDirectory || name.size() <= kRandomPart + tail.size() ||
          name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        continue;
      }
      const size_t stem = name.size() - kRandomPart - tail.size();
      bool random = true;
      for (size_t i = stem; i < stem + kRandomPart; ++i) random = random && isAlphaNumeric(name[i]);
      if (random && wanted.count(name.substr(0, stem)) != 0 && removeFile(folder + name)) {
        ++removed;
      }
    }
  }
  return removed;
}

}  // namespace plat

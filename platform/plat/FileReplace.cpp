#include "plat/FileReplace.h"

#include "plat/ChangePoints.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
  std::string a = toHostPath(from), b = toHostPath(to);
  if (!b.empty()) {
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
  if (::stat(b.c_str(), &dst) == 0) {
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
  noteChange("rename", b);
  return true;
}

}  // namespace plat

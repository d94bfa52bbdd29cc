#include "plat/FileReplace.h"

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

}  // namespace

bool replaceFile(std::string_view from, std::string_view to) {
  std::string a = toHostPath(from), b = toHostPath(to);
  if (a.empty() || b.empty()) return fail(ERROR_INVALID_NAME);
  struct stat src;
  if (::lstat(a.c_str(), &src) != 0)
    return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(errno));
  if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
  mode_t mode;
  struct stat dst;
  if (::stat(b.c_str(), &dst) == 0) {
    if (S_ISDIR(dst.st_mode) || (dst.st_mode & S_IWUSR) == 0) return fail(ERROR_ACCESS_DENIED);
    if (dst.st_dev != src.st_dev) return fail(ERROR_NOT_SAME_DEVICE);
    mode = dst.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = 0666 & ~currentUmask();
  } else {
    return fail(winErrorFromErrno(errno));
  }
  if ((src.st_mode & 07777) != mode && ::chmod(a.c_str(), mode) != 0)
    return fail(winErrorFromErrno(errno));
  if (::rename(a.c_str(), b.c_str()) != 0) {
    int err = errno;
    ::chmod(a.c_str(), src.st_mode & 07777);
    if (err == EXDEV) return fail(ERROR_NOT_SAME_DEVICE);
    if (err == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    return fail(winErrorFromErrno(err));
  }
  return true;
}

}  // namespace plat

#include "plat/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plat/Paths.h"

namespace plat {
namespace {

void setReason(std::string* why, const char* reason) {
  if (why) *why = reason;
}

// The ownership and permission rules on a file's status.
bool statusIsSafe(const struct stat& status, std::string* why) {
  if (S_ISLNK(status.st_mode)) {
    setReason(why, "it is a symbolic link");
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    setReason(why, "it is not a plain file");
    return false;
  }
  if (status.st_uid != ::geteuid()) {
    setReason(why, "it is not owned by the running user");
    return false;
  }
  if (status.st_mode & S_IWOTH) {
    setReason(why, "it is writable by others");
    return false;
  }
  return true;
}

}  // namespace

bool isSafeSharedFile(const char* windowsPath, std::string* why) {
  if (!windowsPath || !*windowsPath) {
    setReason(why, "no path");
    return false;
  }
  struct stat status;
  if (::lstat(toHostPath(windowsPath).c_str(), &status) != 0) {
    if (errno == ENOENT) return true;
    setReason(why, std::strerror(errno));
    return false;
  }
  return statusIsSafe(status, why);
}

FILE* openSharedFileForReading(const char* windowsPath, std::string* why) {
  if (!windowsPath || !*windowsPath) {
    setReason(why, "no path");
    return nullptr;
  }
  const std::string host = toHostPath(windowsPath);
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    setReason(why, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return nullptr;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || !statusIsSafe(status, why)) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    setReason(why, std::strerror(errno));
    ::close(fd);
  }
  return file;
}

}  // namespace plat

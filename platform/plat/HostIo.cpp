/*
 * Repeats single system calls until a whole write or a whole chain of folders is done, and reads
 * link targets.
 */
#include "plat/HostIo.h"

#include "plat/ChangePoints.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write returning 0 sets no errno, so the caller would otherwise read a stale one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool makeHostFolders(const std::string& hostPath, unsigned mode) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  size_t slash = hostPath.rfind('/');
  // For "/a/b/c" this makes "/a/b" first, which makes "/a"; a slash at index 0 ends the recursion.
  if (slash != std::string::npos && slash > 0 && !makeHostFolders(hostPath.substr(0, slash), 0755))
    return false;
  if (::mkdir(hostPath.c_str(), mode_t(mode)) == 0) {
    noteChange("mkdir", hostPath);
    return true;
  }
  return errno == EEXIST;
}

std::string readHostLink(const std::string& hostPath) {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = ::readlink(hostPath.c_str(), &buf[0], buf.size());
  if (n <= 0) return std::string();
  // readlink adds no terminating zero; its count gives the length.
  buf.resize(size_t(n));
  return buf;
}

}  // namespace plat

#include "plat/StreamFile.h"

#include "plat/Errors.h"
#include "plat/ChangePoints.h"
#include "plat/DiskSync.h"
#include "plat/File.h"
#include "plat/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool syncFile(FILE* f) {
  if (!f) {
    errno = EBADF;
    return false;
  }
  if (std::fflush(f) != 0) return false;
  int fd = streamDescriptor(f);
  // A stream without a descriptor of its own has nothing more to send to the disk than its flush.
  if (fd < 0) return true;
  return syncDescriptor(fd);
}

bool syncFileAt(std::string_view windowsPath) {
  const std::string host = toHostPath(windowsPath);
  const int fd = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = syncDescriptor(fd);
  const int err = errno;
  ::close(fd);
  errno = err;
  return synced;
}

bool truncateFileHere(FILE* f) {
  if (!f) {
    errno = EBADF;
    return false;
  }
  if (std::fflush(f) != 0) return false;
  off_t pos = ::ftello(f);
  if (pos < 0) return false;
  const int fd = streamDescriptor(f);
  if (::ftruncate(fd, pos) != 0) return false;
  // A cut at a position: the bytes before it stay as they are (a truncation to nothing is noted as
  // "truncate").
  noteDescriptorChange("cut", fd);
  return true;
}

int64_t streamFileSize(FILE* f) {
  if (!f) {
    errno = EBADF;
    return -1;
  }
  std::fflush(f);
  struct stat st;
  if (::fstat(streamDescriptor(f), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool lockStreamExclusive(FILE* f) {
  const int fd = f ? streamDescriptor(f) : -1;
  if (fd < 0) {
    setLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    setLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : winErrorFromErrno(errno));
    return false;
  }
  return true;
}

bool isFileAtPath(FILE* f, std::string_view windowsPath) {
  const int fd = f ? streamDescriptor(f) : -1;
  struct stat open, named;
  if (fd < 0 || ::fstat(fd, &open) != 0) return false;
  const std::string host = toHostPath(windowsPath);
  if (host.empty() || ::stat(host.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace plat

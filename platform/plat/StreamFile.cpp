#include "plat/StreamFile.h"

#include "plat/ChangePoints.h"
#include "plat/File.h"

#include <cerrno>
#include <cstdio>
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
  return ::fsync(fd) == 0;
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
  noteDescriptorChange("truncate", fd);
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

}  // namespace plat

#include "plat/File.h"

#include "plat/ChangePoints.h"
#include "plat/DiskSpace.h"
#include "plat/DiskSync.h"
#include "plat/ForkSafeMutex.h"
#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"
#include "plat/TextReadStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

struct OpenMode {
  int flags = 0;
  bool text = true;
  bool valid = false;
  std::string cookieMode;  // mode text for fopencookie / fdopen
};

OpenMode parseMode(const char* mode) {
  OpenMode m;
  if (!mode || !*mode) return m;
  bool plus = false, excl = false;
  char kind = mode[0];
  for (const char* c = mode + 1; *c && *c != ','; ++c) {
    switch (*c) {
      case '+':
        plus = true;
        break;
      case 'b':
        m.text = false;
        break;
      case 't':
        m.text = true;
        break;
      case 'x':
        excl = true;
        break;
      default:
        break;  // runtime hints (c, n, S, R, T, D, N, e) change nothing here
    }
  }
  switch (kind) {
    case 'r':
      m.flags = plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return m;
  }
  if (excl) {
    if (kind == 'r') return m;
    m.flags |= O_EXCL;
  }
  m.flags |= O_CLOEXEC;
  m.cookieMode.assign(1, kind);
  if (plus) m.cookieMode += '+';
  m.valid = true;
  return m;
}

// A file descriptor seen through Windows text-mode translation. `pos` is the file offset of the
// next byte the reader has not consumed (or the writer's position); raw bytes read ahead wait in
// `buf` from `start`.
struct TextFile {
  int fd = -1;
  FILE* stream = nullptr;
  bool append = false;
  off_t pos = 0;
  std::vector<char> buf;
  size_t start = 0;

  size_t pending() const { return buf.size() - start; }

  void dropReadAhead() {
    buf.clear();
    start = 0;
  }

  // Reads more raw bytes behind the pending ones; 0 at end of file, -1 on error.
  ssize_t fill() {
    if (start > 0) {
      buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(start));
      start = 0;
    }
    size_t old = buf.size();
    buf.resize(old + 65536);
    ssize_t n;
    do {
      n = ::read(fd, buf.data() + old, 65536);
    } while (n < 0 && errno == EINTR);
    buf.resize(old + (n > 0 ? size_t(n) : 0));
    return n;
  }
};

// The descriptors of the streams that go through our own functions (fileno answers -1 for them),
// so that streamDescriptor can still find the file of such a stream.
ForkSafeMutex gDescriptorsLock;
std::map<const FILE*, int> gDescriptors;

void registerDescriptor(const FILE* stream, int fd) {
  std::lock_guard<ForkSafeMutex> hold(gDescriptorsLock);
  gDescriptors[stream] = fd;
}

void forgetDescriptor(const FILE* stream) {
  std::lock_guard<ForkSafeMutex> hold(gDescriptorsLock);
  gDescriptors.erase(stream);
}

// A binary file written within the simulated disk space (DiskSpace.h); bytes pass unchanged.
struct RawFile {
  int fd = -1;
  FILE* stream = nullptr;
};

ssize_t rawRead(void* cookie, char* out, size_t size) {
  auto* f = static_cast<RawFile*>(cookie);
  ssize_t n;
  do {
    n = ::read(f->fd, out, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// A stream's write function answers the bytes it took, and 0 on an error: the C library takes a
// negative answer of an unbuffered stream for success, so that a failed write (a full disk) would
// look complete to fwrite and fclose.
ssize_t rawWrite(void* cookie, const char* data, size_t size) {
  auto* f = static_cast<RawFile*>(cookie);
  return writeFileBytes(f->fd, data, size) ? ssize_t(size) : 0;
}

int rawSeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<RawFile*>(cookie);
  off_t target = ::lseek(f->fd, *offset, whence);
  if (target < 0) return -1;
  *offset = target;
  return 0;
}

int rawClose(void* cookie) {
  auto* f = static_cast<RawFile*>(cookie);
  forgetDescriptor(f->stream);
  int rc = ::close(f->fd);
  delete f;
  return rc;
}

ssize_t textRead(void* cookie, char* out, size_t size) {
  auto* f = static_cast<TextFile*>(cookie);
  size_t produced = 0;
  while (produced < size) {
    if (f->pending() == 0 || (f->pending() == 1 && f->buf[f->start] == '\r')) {
      ssize_t n = f->fill();
      if (n < 0) return produced ? ssize_t(produced) : -1;
      if (n == 0) {
        if (f->pending() == 1) {  // a CR as the very last byte stays a CR
          out[produced++] = '\r';
          ++f->start;
          ++f->pos;
        }
        break;
      }
    }
    while (produced < size && f->pending() > 0) {
      char c = f->buf[f->start];
      if (c == '\r') {
        if (f->pending() < 2) break;  // need the next byte to decide
        if (f->buf[f->start + 1] == '\n') {
          out[produced++] = '\n';
          f->start += 2;
          f->pos += 2;
          continue;
        }
      }
      out[produced++] = c;
      ++f->start;
      ++f->pos;
    }
    if (produced > 0) break;  // hand over what is there; the stream asks again
  }
  return ssize_t(produced);
}

ssize_t textWrite(void* cookie, const char* data, size_t size) {
  auto* f = static_cast<TextFile*>(cookie);
  if (f->pending() > 0) {  // switching from reading: write where the reader stopped
    if (::lseek(f->fd, f->pos, SEEK_SET) < 0) return 0;  // see rawWrite
    f->dropReadAhead();
  }
  char staging[8192];
  size_t used = 0;
  size_t written = 0;
  for (size_t i = 0; i < size; ++i) {
    if (used + 2 > sizeof staging) {
      if (!writeFileBytes(f->fd, staging, used)) return ssize_t(written);  // see rawWrite
      f->pos += off_t(used);
      used = 0;
      written = i;
    }
    if (data[i] == '\n') staging[used++] = '\r';
    staging[used++] = data[i];
  }
  if (!writeFileBytes(f->fd, staging, used)) return ssize_t(written);
  f->pos += off_t(used);
  if (f->append) f->pos = ::lseek(f->fd, 0, SEEK_CUR);
  return ssize_t(size);
}

int textSeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<TextFile*>(cookie);
  off_t target;
  if (whence == SEEK_CUR) {
    target = ::lseek(f->fd, f->pos + *offset, SEEK_SET);
  } else {
    target = ::lseek(f->fd, *offset, whence);
  }
  if (target < 0) return -1;
  f->dropReadAhead();
  f->pos = target;
  *offset = target;
  return 0;
}

int textClose(void* cookie) {
  auto* f = static_cast<TextFile*>(cookie);
  forgetDescriptor(f->stream);
  int rc = ::close(f->fd);
  delete f;
  return rc;
}

}  // namespace

FILE* openFile(std::string_view windowsPath, const char* mode) {
  OpenMode m = parseMode(mode);
  if (!m.valid || windowsPath.empty()) {
    errno = EINVAL;
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string host = toHostPath(windowsPath);
  // What the open changes (a file created or emptied), for the count of changes.
  struct stat before {};
  const bool counting = changeCountingActive() && (m.flags & (O_CREAT | O_TRUNC)) != 0;
  const bool existed = counting && ::stat(host.c_str(), &before) == 0;
  int fd = ::open(host.c_str(), m.flags, 0666);
  if (fd < 0) {
    int err = errno;
    unsigned code = winErrorFromErrno(err);
    if (err == ENOENT) {  // a missing folder on the way is "path not found", as on Windows
      std::string parent =
          host.substr(0, host.rfind('/') == std::string::npos ? 0 : host.rfind('/'));
      struct stat st;
      if (!parent.empty() && ::stat(parent.c_str(), &st) != 0) code = ERROR_PATH_NOT_FOUND;
    }
    setLastError(code);
    errno = err;
    return nullptr;
  }
  // Windows refuses to open a folder. A folder opened for writing failed above already (EISDIR,
  // access denied as well), so only a reading open needs the look at what it opened.
  struct stat st;
  if ((m.flags & O_ACCMODE) == O_RDONLY && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    setLastError(ERROR_ACCESS_DENIED);
    errno = EISDIR;
    return nullptr;
  }
  if (counting && !existed) noteChange("create", host);
  // Whether a name was made is not looked at when changes are not counted: the folder is synced
  // with the others the program changed (plat::syncChangedFolders) all the same.
  if (!counting && (m.flags & O_CREAT)) noteNameChange(host);
  if (counting && existed && (m.flags & O_TRUNC) && before.st_size > 0)
    noteChange("truncate", host);
  FILE* fp = nullptr;
  // A binary stream goes through our own write function when its writes are limited or counted.
  if (!m.text && (simulatedDiskSpace() >= 0 || changeCountingActive())) {
    auto* rf = new RawFile;
    rf->fd = fd;
    cookie_io_functions_t io{rawRead, rawWrite, rawSeek, rawClose};
    fp = ::fopencookie(rf, m.cookieMode.c_str(), io);
    if (!fp) {
      int err = errno;
      ::close(fd);
      delete rf;
      setLastErrorFromErrno(err);
      errno = err;
      return nullptr;
    }
    rf->stream = fp;
    registerDescriptor(fp, fd);
    if (m.flags & O_APPEND) ::lseek(fd, 0, SEEK_END);
    return fp;
  }
  if (!m.text) {
    fp = ::fdopen(fd, m.cookieMode.c_str());
    if (!fp) {
      int err = errno;
      ::close(fd);
      setLastErrorFromErrno(err);
      errno = err;
    }
    return fp;
  }
  if ((m.flags & O_ACCMODE) == O_RDONLY) {
    fp = openTextReadStream(fd, forgetDescriptor);
    if (!fp) {
      int err = errno;
      ::close(fd);
      setLastErrorFromErrno(err);
      errno = err;
      return nullptr;
    }
    registerDescriptor(fp, fd);
    return fp;
  }
  auto* tf = new TextFile;
  tf->fd = fd;
  tf->append = (m.flags & O_APPEND) != 0;
  // Like the C runtime: "a" starts at the end, "a+" reads from the start (writes always append).
  if (tf->append && (m.flags & O_ACCMODE) == O_WRONLY) tf->pos = ::lseek(fd, 0, SEEK_END);
  cookie_io_functions_t io{textRead, textWrite, textSeek, textClose};
  fp = ::fopencookie(tf, m.cookieMode.c_str(), io);
  if (!fp) {
    int err = errno;
    ::close(fd);
    delete tf;
    setLastErrorFromErrno(err);
    errno = err;
    return nullptr;
  }
  tf->stream = fp;
  registerDescriptor(fp, fd);
  // A stream that reads and writes shares one position between both, which the library's buffer
  // would count one file byte per character; such streams read through the cookie's raw read-ahead
  // only: exact, but each character costs a call. (Streams that only read are buffered above.)
  if ((m.flags & O_ACCMODE) != O_WRONLY) std::setvbuf(fp, nullptr, _IONBF, 0);
  return fp;
}

int streamDescriptor(FILE* stream) {
  if (!stream) return -1;
  int fd = ::fileno(stream);
  if (fd >= 0) return fd;
  std::lock_guard<ForkSafeMutex> hold(gDescriptorsLock);
  auto found = gDescriptors.find(stream);
  return found == gDescriptors.end() ? -1 : found->second;
}

}  // namespace plat

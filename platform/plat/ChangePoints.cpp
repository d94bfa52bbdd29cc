#include "plat/ChangePoints.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "plat/Env.h"
#include "plat/HostIo.h"

namespace plat {

namespace {

// The counting state of this process. The log file is shared with other processes: its lines are
// counted under an exclusive lock of the file, reading only what others appended since our last
// look.
struct ChangeLog {
  std::mutex lock;
  int fd = -1;
  long long killAt = 0;
  off_t seenSize = 0;
  long long seenCount = 0;

  ChangeLog() {
    const std::optional<std::string> path = getEnv("PLAT_CHANGE_LOG");
    if (!path || path->empty()) return;
    fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (const std::optional<std::string> at = getEnv("PLAT_KILL_AT_CHANGE")) {
      killAt = std::strtoll(at->c_str(), nullptr, 10);
    }
  }

  // Brings seenCount up to the lines in the file (under the file lock).
  void catchUp() {
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    char buffer[8192];
    while (seenSize < st.st_size) {
      const ssize_t got = ::pread(fd, buffer, sizeof buffer, seenSize);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t i = 0; i < got; ++i) seenCount += buffer[i] == '\n';
      seenSize += got;
    }
  }

  void note(const char* kind, const std::string& hostPath) {
    const int savedErrno = errno;  // the caller may still look at the change's errno
    std::lock_guard<std::mutex> hold(lock);
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    catchUp();
    const long long n = seenCount + 1;
    std::string line = std::to_string(n) + '\t' + std::to_string(::getpid()) + '\t' + kind + '\t';
    for (char c : hostPath) line += (c == '\n' || c == '\t') ? ' ' : c;
    line += '\n';
    if (writeAll(fd, line.data(), line.size())) {
      seenSize += off_t(line.size());
      seenCount = n;
    }
    ::flock(fd, LOCK_UN);
    if (killAt > 0 && n == killAt) ::kill(::getpid(), SIGKILL);
    errno = savedErrno;
  }
};

ChangeLog& changeLog() {
  static ChangeLog log;
  return log;
}

}  // namespace

bool changeCountingActive() {
  static const bool active = changeLog().fd >= 0;
  return active;
}

void noteChange(const char* kind, const std::string& hostPath) {
  if (!changeCountingActive()) return;
  changeLog().note(kind, hostPath);
}

void noteDescriptorChange(const char* kind, int fd) {
  if (!changeCountingActive()) return;
  const int savedErrno = errno;
  const std::string path = readHostLink("/proc/self/fd/" + std::to_string(fd));
  errno = savedErrno;
  changeLog().note(kind, path.empty() ? "fd " + std::to_string(fd) : path);
}

}  // namespace plat

#include "plat/ChangePoints.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "plat/DiskSync.h"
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
  // The trace of syncs (PLAT_SYNC_TRACE): the folder of the saved contents, and the files this
  // process wrote since their last sync.
  std::string traceFolder;
  std::set<std::string> unsynced;

  ChangeLog() {
    const std::optional<std::string> path = getEnv("PLAT_CHANGE_LOG");
    if (!path || path->empty()) return;
    fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (const std::optional<std::string> at = getEnv("PLAT_KILL_AT_CHANGE")) {
      killAt = std::strtoll(at->c_str(), nullptr, 10);
    }
    if (const std::optional<std::string> trace = getEnv("PLAT_SYNC_TRACE")) traceFolder = *trace;
  }

  bool tracing() const { return fd >= 0 && !traceFolder.empty(); }

  // Keeps the files written since their last sync up to date with a change (under the lock).
  void track(const std::string& kind, const std::string& path, const std::string& from) {
    if (kind == "create" || kind == "truncate" || kind == "cut" || kind == "write") {
      unsynced.insert(path);
    } else if (kind == "rename") {
      const bool moved = unsynced.erase(from) > 0;
      unsynced.erase(path);
      if (moved) unsynced.insert(path);
    } else if (kind == "delete") {
      unsynced.erase(path);
    }
  }

  // Saves the bytes of `source` (a host path) as the content of the change `n`.
  void saveContent(long long n, const std::string& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    const std::string target = traceFolder + "/" + std::to_string(n);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char buffer[65536];
    ssize_t got = 0;
    while (out >= 0 &&
           ((got = ::read(in, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
      if (got > 0 && !writeAll(out, buffer, size_t(got))) break;
    }
    if (out >= 0) ::close(out);
    ::close(in);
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

  // Appends one line (under the file lock); its number, 0 when it could not be written. With
  // `content`, the bytes of that host path are saved under the line's number first.
  long long append(const std::string& kind, const std::string& hostPath, const std::string& from,
                   const std::string& content) {
    catchUp();
    const long long n = seenCount + 1;
    if (!content.empty()) saveContent(n, content);
    std::string line = std::to_string(n) + '\t' + std::to_string(::getpid()) + '\t' + kind + '\t';
    for (char c : hostPath) line += (c == '\n' || c == '\t') ? ' ' : c;
    if (!from.empty()) {
      line += '\t';
      for (char c : from) line += (c == '\n' || c == '\t') ? ' ' : c;
    }
    line += '\n';
    if (!writeAll(fd, line.data(), line.size())) return 0;
    seenSize += off_t(line.size());
    seenCount = n;
    return n;
  }

  void note(const char* kind, const std::string& hostPath, const std::string& from = "") {
    const int savedErrno = errno;  // the caller may still look at the change's errno
    std::lock_guard<std::mutex> hold(lock);
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const bool trace = tracing();
    const long long n = append(kind, hostPath, trace ? from : std::string(), "");
    if (trace) track(kind, hostPath, from);
    ::flock(fd, LOCK_UN);
    if (killAt > 0 && n == killAt) ::kill(::getpid(), SIGKILL);
    errno = savedErrno;
  }

  // A sync in the trace: "fsync" (its content saved from `content`), "fsyncdir", or "syncfs"
  // followed by one "synced" line (with its content) for each file this process left unsynced.
  void noteSync(const std::string& kind, const std::string& hostPath, const std::string& content) {
    if (!tracing()) return;
    const int savedErrno = errno;
    std::lock_guard<std::mutex> hold(lock);
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    append(kind, hostPath, "", content);
    if (kind == "fsync") unsynced.erase(hostPath);
    if (kind == "syncfs") {
      for (const std::string& path : unsynced) append("synced", path, "", path);
      unsynced.clear();
    }
    ::flock(fd, LOCK_UN);
    errno = savedErrno;
  }
};

// A change of a name in a folder (its folder must be synced for it to last).
bool isNameChange(const char* kind) {
  static const char* const kNameChanges[] = {"create", "mkdir", "delete", "rmdir"};
  for (const char* name : kNameChanges) {
    if (std::strcmp(kind, name) == 0) return true;
  }
  return false;
}

ChangeLog& changeLog() {
  static ChangeLog log;
  return log;
}

}  // namespace

bool changeCountingActive() {
  static const bool active = changeLog().fd >= 0;
  return active;
}

namespace {

// Looked at as the program loads: the first look is then never under way when a thread forks (a
// forked child would wait for it for ever in its first change of a file).
[[maybe_unused]] const bool kCountingLookedAtAtLoad = (changeCountingActive(), true);

}  // namespace

void noteChange(const char* kind, const std::string& hostPath) {
  if (isNameChange(kind)) noteNameChange(hostPath);
  if (!changeCountingActive()) return;
  changeLog().note(kind, hostPath);
}

void noteRename(const std::string& fromHostPath, const std::string& toHostPath) {
  noteNameChange(fromHostPath);
  noteNameChange(toHostPath);
  if (!changeCountingActive()) return;
  changeLog().note("rename", toHostPath, fromHostPath);
}

void noteFileSync(int fd) {
  if (!changeCountingActive() || !changeLog().tracing()) return;
  const int savedErrno = errno;
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const std::string path = readHostLink(link);
  errno = savedErrno;
  if (!path.empty()) changeLog().noteSync("fsync", path, link);
}

void noteSync(const char* kind, const std::string& hostPath) {
  if (!changeCountingActive()) return;
  changeLog().noteSync(kind, hostPath, "");
}

void noteDescriptorChange(const char* kind, int fd) {
  if (!changeCountingActive()) return;
  const int savedErrno = errno;
  const std::string path = readHostLink("/proc/self/fd/" + std::to_string(fd));
  errno = savedErrno;
  changeLog().note(kind, path.empty() ? "fd " + std::to_string(fd) : path);
}

}  // namespace plat

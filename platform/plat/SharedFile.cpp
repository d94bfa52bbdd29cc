/*
 * Decides from ownership, mode bits and file type whether a shared file may be acted on, and finds
 * linked folders on a path. The checks by path use lstat, so a symbolic link is seen itself and
 * not its target. Where a file is opened, the rules are applied to the descriptor. A refusal
 * leaves its reason through setReason, and the first rule that fails decides the text.
 */
#include "plat/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plat/File.h"
#include "plat/FileOps.h"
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

// The folder of a host path, checked as its file is (not a link, a folder of the running user that
// others may not write to); a missing folder passes, as it will be created.
bool folderIsSafe(const std::string& hostPath, std::string* why) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  struct stat status;
  if (::lstat(hostPath.substr(0, slash).c_str(), &status) != 0) {
    // Only a folder that does not exist passes; any other failure, such as a denied search, counts
    // as a refusal.
    if (errno == ENOENT) return true;
    setReason(why, std::strerror(errno));
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    setReason(why, "its folder is a symbolic link");
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    setReason(why, "its folder is not a folder");
    return false;
  }
  if (status.st_uid != ::geteuid()) {
    setReason(why, "its folder is not owned by the running user");
    return false;
  }
  if (status.st_mode & S_IWOTH) {
    setReason(why, "its folder is writable by others");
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
  // The folder is judged first, so its reason is the one reported when both it and the file would
  // fail.
  if (!folderIsSafe(toHostPath(windowsPath), why)) return false;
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
  if (!folderIsSafe(host, why)) return nullptr;
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO, which
  // statusIsSafe then refuses. O_NOFOLLOW makes a final link fail with ELOOP, which the next lines
  // turn into a reason.
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    setReason(why, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return nullptr;
  }
  struct stat status;
  // The status comes from the descriptor, so it describes the very file that will be read even if
  // the path is renamed meanwhile.
  if (::fstat(fd, &status) != 0 || !statusIsSafe(status, why)) {
    ::close(fd);
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    setReason(why, std::strerror(errno));
    ::close(fd);
  }
  return file;
}

bool isPrivateFile(FILE* opened, const char* windowsPath, std::string* why) {
  if (!opened || !windowsPath || !*windowsPath) {
    setReason(why, "no file");
    return false;
  }
  struct stat atPath, file;
  if (::lstat(toHostPath(windowsPath).c_str(), &atPath) != 0 ||
      ::fstat(streamDescriptor(opened), &file) != 0) {
    setReason(why, std::strerror(errno));
    return false;
  }
  if (S_ISLNK(atPath.st_mode)) {
    setReason(why, "it is a symbolic link");
    return false;
  }
  // Device and inode together identify a file, so a difference in either means the path now names
  // another file than the stream.
  if (atPath.st_dev != file.st_dev || atPath.st_ino != file.st_ino) {
    setReason(why, "it was replaced");
    return false;
  }
  if (!statusIsSafe(file, why)) return false;
  if (file.st_nlink != 1) {
    setReason(why, "it has other names (hard links)");
    return false;
  }
  // Stricter than statusIsSafe: 077 covers each group and other bit, so mode 0600 passes and 0640
  // fails.
  if (file.st_mode & 077) {
    setReason(why, "others may read or write it");
    return false;
  }
  return true;
}

bool crossesLinkedFolder(const char* windowsPath) {
  if (!windowsPath) return false;
  std::string path = windowsPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // The first folder below the root: after "C:\", or after the share of "\\server\share\".
  size_t from = 0;
  // For "\\server\share\a\b.txt" the separators are found at 8 and 14, so the search starts at 15.
  // A path that ends before the share's separator has no folder to test.
  if (path.compare(0, 2, "\\\\") == 0) {
    const size_t server = path.find('\\', 2);
    const size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    if (share == std::string::npos) return false;
    from = share + 1;
  } else {
    const size_t root = path.find('\\');
    if (root == std::string::npos) return false;
    from = root + 1;
  }
  // Each prefix that ends before a separator is tested, from the top down. For "C:\a\b.txt" that
  // is "C:\a" alone: the last name has no separator after it and is not tested.
  for (size_t sep = path.find('\\', from); sep != std::string::npos;
       sep = path.find('\\', sep + 1)) {
    // A separator right at the start position means an empty name after a doubled separator, which
    // is skipped.
    if (sep > from && isLink(std::string_view(path).substr(0, sep))) return true;
  }
  return false;
}

}  // namespace plat

#include "plat/DiskSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "plat/ChangePoints.h"
#include "plat/Paths.h"

namespace plat {

namespace {

// An open descriptor of a host path (a folder or a file), closed when it goes.
class OpenPath {
 public:
  explicit OpenPath(const std::string& hostPath, int flags)
      : fd_(hostPath.empty() ? -1 : ::open(hostPath.c_str(), flags | O_RDONLY | O_CLOEXEC)) {
    if (hostPath.empty()) errno = ENOENT;
  }
  ~OpenPath() {
    if (fd_ >= 0) {
      const int err = errno;
      ::close(fd_);
      errno = err;
    }
  }
  OpenPath(const OpenPath&) = delete;
  OpenPath& operator=(const OpenPath&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string parentOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

}  // namespace

bool syncDescriptor(int fd) {
  if (::fsync(fd) != 0) return false;
  noteFileSync(fd);
  return true;
}

bool syncHostFolder(const std::string& hostFolder) {
  const OpenPath folder(hostFolder, O_DIRECTORY);
  if (folder.fd() < 0 || ::fsync(folder.fd()) != 0) return false;
  noteSync("fsyncdir", hostFolder);
  return true;
}

bool syncFolder(std::string_view windowsFolder) {
  return syncHostFolder(toHostPath(windowsFolder));
}

bool syncFolderOf(std::string_view windowsPath) {
  const std::string host = toHostPath(windowsPath);
  if (host.empty()) {
    errno = ENOENT;
    return false;
  }
  return syncHostFolder(parentOf(host));
}

bool syncFileSystemsOf(const std::vector<std::string>& windowsPaths) {
  std::set<dev_t> synced;
  bool all = true;
  for (const std::string& path : windowsPaths) {
    const std::string host = toHostPath(path);
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !synced.insert(st.st_dev).second) {
      continue;
    }
    const OpenPath open(host, S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
    if (open.fd() < 0 || ::syncfs(open.fd()) != 0) {
      all = false;
      continue;
    }
    noteSync("syncfs", host);
  }
  return all;
}

}  // namespace plat

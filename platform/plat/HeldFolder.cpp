#include "plat/HeldFolder.h"

#include "plat/ChangePoints.h"
#include "plat/Errors.h"
#include "plat/FreedTogether.h"
#include "plat/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool fail(unsigned code) {
  setLastError(code);
  return false;
}

bool failErrno(int err) {
  setLastErrorFromErrno(err);
  return false;
}

// The names of a Windows path after its leading separators, or false when one of them is empty,
// "." or "..": such a path reaches other folders than its names say.
bool plainNames(std::string_view path, std::vector<std::string_view>* names) {
  size_t i = 0;
  while (i < path.size() && isSeparator(path[i])) ++i;
  while (i < path.size()) {
    const size_t start = i;
    while (i < path.size() && !isSeparator(path[i])) ++i;
    const std::string_view name = path.substr(start, i - start);
    if (name.empty() || name == "." || name == "..") return false;
    names->push_back(name);
    if (i < path.size()) ++i;
  }
  return true;
}

}  // namespace

void HeldFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  hostPath_.clear();
}

bool HeldFolder::open(std::string_view folder, int levelsNotLinks) {
  close();
  std::string_view trimmed = folder;
  while (trimmed.size() > 1 && isSeparator(trimmed.back())) trimmed.remove_suffix(1);
  std::vector<std::string_view> names;
  if (trimmed.empty() || !plainNames(trimmed, &names)) return fail(ERROR_INVALID_NAME);
  // The first name (the drive, or the server of a network path) is never one of the levels.
  if (levelsNotLinks < 0 || static_cast<size_t>(levelsNotLinks) >= names.size()) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const std::string host = toHostPath(trimmed);
  // The host path ends with the same names: the levels start after the levelsNotLinks-th '/'
  // from its end.
  size_t start = host.size();
  for (int level = 0; level < levelsNotLinks; ++level) {
    const size_t slash = start == 0 ? std::string::npos : host.rfind('/', start - 1);
    if (slash == std::string::npos) return fail(ERROR_INVALID_PARAMETER);
    start = slash;
  }
  const std::string above = start == 0 ? std::string("/") : host.substr(0, start);
  int fd = ::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failErrno(errno);
  size_t at = start;
  while (at < host.size()) {
    const size_t next = host.find('/', at + 1);
    const std::string name =
        host.substr(at + 1, (next == std::string::npos ? host.size() : next) - at - 1);
    const int child = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(fd);
    if (child < 0) {
      // A link opened without following is refused as a link, whether it names a folder or not.
      struct stat st;
      const std::string levelPath = host.substr(0, next == std::string::npos ? host.size() : next);
      if (::lstat(levelPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return fail(ERROR_CANT_RESOLVE_FILENAME);
      }
      return err == ENOTDIR ? fail(ERROR_DIRECTORY) : failErrno(err);
    }
    fd = child;
    at = next == std::string::npos ? host.size() : next;
  }
  fd_ = fd;
  path_ = std::string(folder);
  hostPath_ = host;
  return true;
}

bool HeldFolder::removeFile(std::string_view name) {
  if (fd_ < 0) return fail(ERROR_INVALID_HANDLE);
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string_view::npos) {
    return fail(ERROR_INVALID_NAME);
  }
  const std::string entry(name);
  struct stat st;
  if (::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failErrno(errno);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode)) FreedTogether::holdBeforeRemoval(entry, fd_);
  if (::unlinkat(fd_, entry.c_str(), 0) != 0) return failErrno(errno);
  noteChange("delete", hostPath_ + "/" + entry);
  return true;
}

}  // namespace plat

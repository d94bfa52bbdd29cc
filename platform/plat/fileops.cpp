/*
 * Carries out Windows-style file calls with POSIX ones: a path becomes a host path, system calls
 * run on it, and a failing errno is usually turned into a Windows code for setLastError. failPath
 * serves where the path itself may be missing, fail and closeAndFail where the code is already
 * chosen. Calls built on stat answer for a link's target, those on lstat for the link itself.
 * Success does not set the last error, except in listDirectory.
 */
#include "plat/fileops.h"

#include "plat/errors.h"
#include "plat/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string host(std::string_view win) { return toHostPath(win); }

std::string parentOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// ENOENT is "file not found" when the folder exists, "path not found" when it does not.
bool failPath(const std::string& hostPath, int err) {
  unsigned code = winErrorFromErrno(err);
  if (err == ENOENT) {
    struct stat st;
    if (::stat(parentOf(hostPath).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      code = ERROR_PATH_NOT_FOUND;
  }
  setLastError(code);
  return false;
}

bool fail(unsigned code) {
  setLastError(code);
  return false;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Greedy match with one point of return: the last '*' and the name position it has swallowed up
// to. On a mismatch that star takes one more byte and matching resumes behind it. "a*c" on "abcc":
// the star takes "b", 'c' matches too early with a byte left over, so the star takes "bc" and the
// last 'c' fits. Earlier stars need no second try.
bool matchPlain(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && p[pi] == '?') {
      // One '?' takes a whole UTF-8 character, so a two-byte letter moves ni by two.
      ++pi;
      ++ni;
      while (ni < n.size() && isContinuation(n[ni])) ++ni;
    } else if (pi < p.size() && asciiLower(p[pi]) == asciiLower(n[ni])) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// A negative descriptor means not opened. The code is worked out before the call, so an errno set
// by close cannot replace it.
bool closeAndFail(int a, int b, unsigned code) {
  if (a >= 0) ::close(a);
  if (b >= 0) ::close(b);
  return fail(code);
}

}  // namespace

// Adds the DOS rules to the plain match: "*.*" also takes names without a dot, and a final '.' in
// the pattern asks for a name with no dot at all. "*." thus becomes "*" after "a.txt" has been
// refused, and matches "readme".
bool matchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*" || pattern == "*.*") return true;
  if (pattern.size() > 1 && pattern.back() == '.') {
    if (name.find('.') != std::string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  return matchPlain(pattern, name);
}

// A link whose target is gone fails stat but passes lstat, and so still exists.
bool exists(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  if (::stat(h.c_str(), &st) == 0 || ::lstat(h.c_str(), &st) == 0) return true;
  return failPath(h, errno);
}

bool isDirectory(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  if (::stat(h.c_str(), &st) != 0) return failPath(h, errno);
  return S_ISDIR(st.st_mode);
}

bool isLink(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  if (::lstat(h.c_str(), &st) != 0) return failPath(h, errno);
  return S_ISLNK(st.st_mode);
}

int64_t fileSize(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  if (::stat(h.c_str(), &st) != 0) {
    failPath(h, errno);
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool getFileTimes(std::string_view path, FileTimes& times) {
  std::string h = host(path);
  struct stat st;
  if (::stat(h.c_str(), &st) != 0) return failPath(h, errno);
  times.modified = st.st_mtime;
  times.accessed = st.st_atime;
  times.changed = st.st_ctime;
  return true;
}

bool setFileModificationTime(std::string_view path, int64_t seconds) {
  std::string h = host(path);
  struct timespec ts[2];
  // UTIME_OMIT leaves the access time as it is; without it, this call would set that too.
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(seconds);
  ts[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, h.c_str(), ts, 0) != 0) return failPath(h, errno);
  return true;
}

bool createDirectory(std::string_view path) {
  std::string h = host(path);
  if (::mkdir(h.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  return failPath(h, errno);
}

bool removeFile(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  if (::lstat(h.c_str(), &st) != 0) return failPath(h, errno);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  // POSIX unlink asks for write permission on the folder, not the file, so the Windows refusal to
  // delete a read-only file is made here. A link is exempt, as its own mode says nothing about its
  // target.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
  if (::unlink(h.c_str()) != 0) return failPath(h, errno);
  return true;
}

bool removeDirectory(std::string_view path) {
  std::string h = host(path);
  if (::rmdir(h.c_str()) == 0) return true;
  // POSIX lets rmdir report a folder that is not empty with either number; one is kept so that
  // both give the same Windows code.
  if (errno == EEXIST) errno = ENOTEMPTY;
  if (errno == ENOTDIR) {
    struct stat st;
    if (::stat(h.c_str(), &st) == 0) return fail(ERROR_DIRECTORY);
  }
  return failPath(h, errno);
}

bool renameFile(std::string_view from, std::string_view to) {
  std::string a = host(from), b = host(to);
  // The kernel refuses an existing target in the same step as the move, so no other process can
  // create one in between.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // File systems without RENAME_NOREPLACE: check, then move.
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) return fail(ERROR_ALREADY_EXISTS);
    if (::rename(a.c_str(), b.c_str()) == 0) return true;
    err = errno;
  }
  if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  // ENOENT does not say which side is missing: if the source is there, the target's folder is the
  // one reported.
  if (err == ENOENT) {
    struct stat st;
    if (::lstat(a.c_str(), &st) != 0) return failPath(a, ENOENT);
    return failPath(b, ENOENT);
  }
  return fail(winErrorFromErrno(err));
}

bool copyFile(std::string_view from, std::string_view to) {
  std::string a = host(from), b = host(to);
  int in = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failPath(a, errno);
  struct stat src;
  if (::fstat(in, &src) != 0) return closeAndFail(in, -1, winErrorFromErrno(errno));
  if (S_ISDIR(src.st_mode)) return closeAndFail(in, -1, ERROR_ACCESS_DENIED);
  struct stat dst;
  if (::stat(b.c_str(), &dst) == 0) {
    // Must come before the open with O_TRUNC: when both paths lead to the same inode, that open
    // would empty the source.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
      return closeAndFail(in, -1, ERROR_SHARING_VIOLATION);
    if (S_ISDIR(dst.st_mode)) return closeAndFail(in, -1, ERROR_ACCESS_DENIED);
  }
  int out = ::open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, src.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return failPath(b, err);
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return closeAndFail(in, out, winErrorFromErrno(errno));
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return closeAndFail(in, out, winErrorFromErrno(errno));
      done += w;
    }
  }
  ::fchmod(out, src.st_mode & 07777);
  // Times are set after the last write, which would otherwise move the modification time to now.
  struct timespec ts[2] = {src.st_atim, src.st_mtim};
  ::futimens(out, ts);
  ::close(in);
  // Some file systems report a failed write only at close, so the copy counts as done only after
  // this.
  if (::close(out) != 0) return fail(winErrorFromErrno(errno));
  return true;
}

bool listDirectory(std::string_view folder, std::string_view wildcard, std::vector<DirEntry>& out) {
  out.clear();
  std::string h = host(folder);
  DIR* dir = ::opendir(h.c_str());
  if (!dir) {
    int err = errno;
    // Here the folder itself is missing, so this is "path not found" even when its parent exists.
    if (err == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    if (err == ENOTDIR) return fail(ERROR_DIRECTORY);
    return fail(winErrorFromErrno(err));
  }
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (!matchWildcard(wildcard, name)) continue;
    DirEntry entry;
    entry.name = std::string(name);
    struct stat st;
    std::string full = h + "/" + entry.name;
    if (::lstat(full.c_str(), &st) == 0) {
      entry.isLink = S_ISLNK(st.st_mode);
      if (entry.isLink) {
        struct stat target;
        // A link to a folder is both isLink and isDirectory; a dangling link is only isLink.
        entry.isDirectory = ::stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
      } else {
        entry.isDirectory = S_ISDIR(st.st_mode);
      }
    }
    out.push_back(std::move(entry));
  }
  ::closedir(dir);
  // readdir promises no order. Names are compared by bytes with ASCII letters lowered, so "a"
  // comes before "B"; the unsigned cast puts UTF-8 bytes from 0x80 up after ASCII rather than
  // before it.
  std::sort(out.begin(), out.end(), [](const DirEntry& x, const DirEntry& y) {
    return std::lexicographical_compare(
        x.name.begin(), x.name.end(), y.name.begin(), y.name.end(),
        [](char c, char d) {
          return static_cast<unsigned char>(asciiLower(c)) < static_cast<unsigned char>(asciiLower(d));
        });
  });
  // An existing folder with no match still returns true; callers tell it apart by the last error.
  setLastError(out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return true;
}

// Tests the owner's write bit, as removeFile does. False also covers a path that cannot be read,
// and the last error is not set.
bool isReadOnly(std::string_view path) {
  struct stat st;
  return ::lstat(toHostPath(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool setCurrentDirectory(std::string_view path) {
  if (::chdir(toHostPath(path).c_str()) == 0) return true;
  setLastError(winErrorFromErrno(errno));
  return false;
}

}  // namespace plat

/*
 * Carries out file and folder operations on Windows paths with POSIX calls. Paths pass through
 * toHostPath first; the call's errno then becomes a Windows error number, with failPath telling a
 * missing file from a missing folder. Where Windows is stricter than POSIX, as with read-only
 * files or existing rename targets, the operation checks for that itself. Successful creations,
 * removals, renames and copies are reported through noteChange or noteRename. listDirectory
 * filters names with the wildcard matcher, which works on strings alone and touches no file.
 */
#include "plat/FileOps.h"

#include "plat/ChangePoints.h"
#include "plat/DiskSpace.h"
#include "plat/Errors.h"
#include "plat/FreedTogether.h"
#include "plat/Paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string host(std::string_view win) { return toHostPath(win); }

// A bare name has the current folder as its parent and "/x" has "/", so the result is never empty
// and can be passed to stat.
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

// UTF-8 continuation bytes have the form 10xxxxxx; a dot or any other ASCII byte never does, so
// stepping by characters cannot jump over a dot.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One UTF-8 character from position i (at least one byte).
size_t nextChar(std::string_view n, size_t i) {
  ++i;
  while (i < n.size() && isContinuation(n[i])) ++i;
  return i;
}

// The pattern of a search as the Windows file search reads it: '*' before a '.' runs only up to the
// name's last dot; '?' takes one character, or none where the name has a dot or has ended; a '.'
// before '*', '?' or the pattern's end also matches the end of a name without a dot.
class WildcardMatch {
 public:
  WildcardMatch(std::string_view pattern, std::string_view name)
      : p_(pattern),
        n_(name),
        lastDot_(name.rfind('.')),
        failed_(pattern.size() * (name.size() + 1), false) {}

  bool matches() { return from(0, 0); }

 private:
  // Walks pattern and name together and hands over to star() at the first '*', which calls back
  // here for the rest of the pattern. Succeeds only when both are used up.
  bool from(size_t pi, size_t ni) {
    while (pi < p_.size()) {
      char c = p_[pi];
      bool atEnd = ni >= n_.size();
      if (c == '*') return star(pi, ni);
      if (c == '?') {
        // The whole run of '?' is dropped here, so '?' never takes a dot: "a?b" does not match
        // "a.b", because 'b' is then compared with the dot.
        if (atEnd || n_[ni] == '.') {
          while (pi < p_.size() && p_[pi] == '?') ++pi;
          continue;
        }
        ++pi;
        ni = nextChar(n_, ni);
        continue;
      }
      if (c == '.' && atEnd && (pi + 1 == p_.size() || p_[pi + 1] == '*' || p_[pi + 1] == '?')) {
        ++pi;
        continue;
      }
      // Only ASCII letters are folded; bytes of other characters must be equal.
      if (atEnd || asciiLower(c) != asciiLower(n_[ni])) return false;
      ++pi;
      ++ni;
    }
    return ni >= n_.size();
  }

  // A '*' at pi tried against every split of the rest of the name; a split that failed once is not
  // tried again, so no pattern takes more than pattern length x name length squared steps.
  bool star(size_t pi, size_t ni) {
    // One slot for each pair of positions. The name position may equal the name's length, hence
    // the + 1: with a 6-byte name, pattern position 2 and name position 3 give 2 * 7 + 3 = 17.
    size_t slot = pi * (n_.size() + 1) + ni;
    if (failed_[slot]) return false;
    // For "*.txt" on "a.b.txt" the last dot is at 3, so the star tries positions 0 to 3 and the
    // rest matches at 3. Once ni is past the last dot, the star may run to the name's end.
    size_t limit = n_.size();
    if (pi + 1 < p_.size() && p_[pi + 1] == '.' && lastDot_ != std::string_view::npos &&
        lastDot_ >= ni)
      limit = lastDot_;
    for (size_t k = ni;; k = nextChar(n_, k)) {
      if (from(pi + 1, k)) return true;
      if (k >= limit) break;
    }
    failed_[slot] = true;
    return false;
  }

  std::string_view p_, n_;
  size_t lastDot_;
  std::vector<bool> failed_;
};

// Callers compute the code from errno before this body runs, so the closes cannot alter the error
// reported. A descriptor of -1 is skipped.
bool closeAndFail(int a, int b, unsigned code) {
  if (a >= 0) ::close(a);
  if (b >= 0) ::close(b);
  return fail(code);
}

}  // namespace

bool matchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*" || pattern == "*.*") return true;
  return WildcardMatch(pattern, name).matches();
}

bool exists(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  // stat fails on a dangling link, so lstat gets a second try at the link itself; when both fail,
  // errno is the one from lstat.
  if (::stat(h.c_str(), &st) == 0 || ::lstat(h.c_str(), &st) == 0) return true;
  return failPath(h, errno);
}

bool isDirectory(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  // Only a failed stat sets lastError; a path that exists but is no folder returns false and
  // leaves it alone.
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
  ts[0].tv_sec = 0;
  // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
  // modification time.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(seconds);
  ts[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, h.c_str(), ts, 0) != 0) return failPath(h, errno);
  return true;
}

bool createDirectory(std::string_view path) {
  std::string h = host(path);
  if (::mkdir(h.c_str(), 0777) == 0) {
    noteChange("mkdir", h);
    return true;
  }
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  return failPath(h, errno);
}

bool createPrivateDirectory(std::string_view path) {
  std::string h = host(path);
  if (::mkdir(h.c_str(), 0700) == 0) {
    noteChange("mkdir", h);
    return true;
  }
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  return failPath(h, errno);
}

bool removeFile(std::string_view path) {
  std::string h = host(path);
  struct stat st;
  // lstat judges the link and not its target, so a link to a folder can be deleted here while a
  // real folder is refused.
  if (::lstat(h.c_str(), &st) != 0) return failPath(h, errno);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  // unlink asks for write permission on the parent folder, not on the file, so the read-only rule
  // has to be checked by hand.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
  // Must come before unlink, while the path still names the file.
  if (S_ISREG(st.st_mode)) FreedTogether::holdBeforeRemoval(h);
  if (::unlink(h.c_str()) != 0) return failPath(h, errno);
  noteChange("delete", h);
  return true;
}

bool removeDirectory(std::string_view path) {
  std::string h = host(path);
  if (::rmdir(h.c_str()) == 0) {
    noteChange("rmdir", h);
    return true;
  }
  // POSIX lets rmdir report a folder that is not empty with either number; both are brought to
  // one.
  if (errno == EEXIST) errno = ENOTEMPTY;
  // ENOTDIR can mean that the path itself is no folder or that a part before it is none. If stat
  // succeeds it is the former; otherwise the errno of stat is reported below.
  if (errno == ENOTDIR) {
    struct stat st;
    if (::stat(h.c_str(), &st) == 0) return fail(ERROR_DIRECTORY);
  }
  return failPath(h, errno);
}

bool renameFile(std::string_view from, std::string_view to) {
  std::string a = host(from), b = host(to);
  // RENAME_NOREPLACE makes the test for an existing target and the move a single step.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) {
    noteRename(a, b);
    return true;
  }
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // File systems without RENAME_NOREPLACE: check, then move.
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) return fail(ERROR_ALREADY_EXISTS);
    if (::rename(a.c_str(), b.c_str()) == 0) {
      noteRename(a, b);
      return true;
    }
    // From here on the checks must see the error of the plain rename, not that of the first
    // attempt.
    err = errno;
  }
  if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  // ENOENT does not say which path is at fault. If the source is there, the target's folder is
  // missing, and failPath(b) reports ERROR_PATH_NOT_FOUND.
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
  const bool targetExists = ::stat(b.c_str(), &dst) == 0;
  if (targetExists) {
    // Has to precede the open below, whose O_TRUNC would empty the source. Comparing device and
    // inode also catches hard links and links that lead to the same file.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
      return closeAndFail(in, -1, ERROR_SHARING_VIOLATION);
    // Windows refuses to overwrite a folder or a read-only file (also for an administrator).
    if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR))
      return closeAndFail(in, -1, ERROR_ACCESS_DENIED);
  }
  // The mode given here counts only for a new file and is cut by the umask, so fchmod sets the
  // exact bits after the copy.
  int out = ::open(b.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, src.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return failPath(b, err);
  }
  // An existing target that was already empty loses nothing by O_TRUNC and is not noted.
  if (!targetExists || dst.st_size > 0) noteChange(targetExists ? "truncate" : "create", b);
  // The copy counts as two changes however long it is: its first block written, and its last.
  char buf[65536];
  size_t blocks = 0;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return closeAndFail(in, out, winErrorFromErrno(errno));
    if (n == 0) break;
    // The last argument is true for the first block only. With full reads, 150000 bytes make three
    // blocks (65536, 65536 and 18928), so the end is noted below; a copy of one block or none adds
    // no second note.
    if (!writeFileBytes(out, buf, size_t(n), blocks++ == 0))
      return closeAndFail(in, out, winErrorFromErrno(errno));
  }
  if (blocks > 1) noteChange("write", b);
  ::fchmod(out, src.st_mode & 07777);
  // Set after the last write, since writing would move the modification time again.
  struct timespec ts[2] = {src.st_atim, src.st_mtim};
  ::futimens(out, ts);
  ::close(in);
  // Some file systems report a failed write only at close, so its result decides whether the copy
  // succeeded.
  if (::close(out) != 0) return fail(winErrorFromErrno(errno));
  return true;
}

bool listDirectory(std::string_view folder, std::string_view wildcard, std::vector<DirEntry>& out) {
  out.clear();
  std::string h = host(folder);
  DIR* dir = ::opendir(h.c_str());
  if (!dir) {
    int err = errno;
    // Here the missing thing is the folder to be searched, so ENOENT always becomes "path not
    // found".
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
    // An entry that vanishes between readdir and lstat is still listed, with both flags false.
    if (::lstat(full.c_str(), &st) == 0) {
      entry.isLink = S_ISLNK(st.st_mode);
      if (entry.isLink) {
        struct stat target;
        // A link to a folder has both flags set; a dangling link counts as no folder.
        entry.isDirectory = ::stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
      } else {
        entry.isDirectory = S_ISDIR(st.st_mode);
      }
    }
    out.push_back(std::move(entry));
  }
  ::closedir(dir);
  // Bytes are compared as unsigned, so non-ASCII names come after ASCII ones whatever the sign of
  // char: "_x", "a", "B". Names that differ only in ASCII case count as equal, and their order
  // among themselves is not fixed.
  std::sort(out.begin(), out.end(), [](const DirEntry& x, const DirEntry& y) {
    return std::lexicographical_compare(x.name.begin(), x.name.end(), y.name.begin(), y.name.end(),
                                        [](char c, char d) {
                                          return static_cast<unsigned char>(asciiLower(c)) <
                                                 static_cast<unsigned char>(asciiLower(d));
                                        });
  });
  setLastError(out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  return true;
}

bool isSameFolder(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (a.empty() || b.empty()) return false;
  // Failures here just mean "not the same" and leave lastError unchanged.
  if (::stat(toHostPath(a).c_str(), &sa) != 0 || ::stat(toHostPath(b).c_str(), &sb) != 0) {
    return false;
  }
  return S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool canWrite(std::string_view path) {
  return !path.empty() && ::access(toHostPath(path).c_str(), W_OK) == 0;
}

bool isReadOnly(std::string_view path) {
  struct stat st;
  // A path that cannot be examined answers false, like a writable one.
  return ::lstat(toHostPath(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool setCurrentDirectory(std::string_view path) {
  if (::chdir(toHostPath(path).c_str()) == 0) return true;
  setLastError(winErrorFromErrno(errno));
  return false;
}

std::string currentDirectory() {
  std::string folder(256, '\0');
  // ERANGE means the buffer is too small, so it doubles from 256 to 512 and on; any other error
  // ends the attempt.
  while (::getcwd(&folder[0], folder.size()) == nullptr) {
    if (errno != ERANGE) {
      setLastError(winErrorFromErrno(errno));
      return std::string();
    }
    folder.resize(folder.size() * 2);
  }
  // The buffer is longer than the path, so it is cut at the terminating zero before conversion.
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return toWindowsPath(folder);
}

}  // namespace plat

#include "plat/KnownFolders.h"

#include "plat/ChangePoints.h"
#include "plat/ForkSafeMutex.h"
#include "plat/DiskSync.h"
#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

const char* folderTail(KnownFolder f) {
  switch (f) {
    case KnownFolder::ProgramFiles:
      return "Program Files";
    case KnownFolder::ProgramFilesX86:
      return "Program Files (x86)";
    case KnownFolder::ProgramData:
      return "ProgramData";
    case KnownFolder::UserProfile:
      return "";
    case KnownFolder::Desktop:
      return "Desktop";
    case KnownFolder::Documents:
      return "Documents";
    case KnownFolder::RoamingAppData:
      return "AppData\\Roaming";
    case KnownFolder::LocalAppData:
      return "AppData\\Local";
    case KnownFolder::Temp:
      return "AppData\\Local\\Temp";
    case KnownFolder::PublicDesktop:
      return "Public\\Desktop";
    case KnownFolder::CommonStartMenu:
      return "ProgramData\\Microsoft\\Windows\\Start Menu";
    case KnownFolder::CommonPrograms:
      return "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
    case KnownFolder::StartMenu:
      return "AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
    case KnownFolder::Programs:
      return "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  }
  return "";
}

bool isUserFolder(KnownFolder f) {
  switch (f) {
    case KnownFolder::ProgramFiles:
    case KnownFolder::ProgramFilesX86:
    case KnownFolder::ProgramData:
    case KnownFolder::CommonStartMenu:
    case KnownFolder::CommonPrograms:
    case KnownFolder::PublicDesktop:
      return false;
    default:
      return true;
  }
}

// Windows path without touching the machine (no preparation).
std::string folderPath(KnownFolder f) {
  std::string tail = folderTail(f);
  if (f == KnownFolder::PublicDesktop) return "C:\\Users\\" + tail;
  if (!isUserFolder(f)) return "C:\\" + tail;
  std::string base = "C:\\Users\\" + userName();
  return tail.empty() ? base : base + "\\" + tail;
}

const KnownFolder kAllFolders[] = {
    KnownFolder::ProgramFiles,   KnownFolder::ProgramFilesX86, KnownFolder::ProgramData,
    KnownFolder::UserProfile,    KnownFolder::Desktop,         KnownFolder::Documents,
    KnownFolder::RoamingAppData, KnownFolder::LocalAppData,    KnownFolder::Temp,
    KnownFolder::PublicDesktop,  KnownFolder::CommonStartMenu, KnownFolder::CommonPrograms,
    KnownFolder::StartMenu,      KnownFolder::Programs,
};

// Maps "C:\..." to the host without going through toHostPath (which would call back here).
std::string hostOfDriveC(const std::string& root, const std::string& win) {
  std::string out = root + "/drive_c";
  for (size_t i = 2; i < win.size(); ++i) out += (win[i] == '\\') ? '/' : win[i];
  return out;
}

std::string tempTemplate(std::string_view folderWin, std::string_view prefix,
                         std::string_view suffix, bool& ok) {
  ok = false;
  auto bad = [](std::string_view t) {
    return t.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
  };
  if (bad(prefix) || bad(suffix)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return std::string();
  }
  std::string host = toHostPath(folderWin);
  if (host.empty()) {
    setLastError(ERROR_PATH_NOT_FOUND);
    return std::string();
  }
  ok = true;
  std::string t = host;
  if (t.back() != '/') t += '/';
  t.append(prefix.data(), prefix.size());
  t += "XXXXXX";
  t.append(suffix.data(), suffix.size());
  return t;
}

void setTempError(int err) {
  setLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : winErrorFromErrno(err));
}

}  // namespace

std::string userName() {
  static const std::string name = [] {
    struct passwd pw;
    struct passwd* res = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name) {
      std::string n = res->pw_name;
      if (!n.empty() && n.find_first_of("/\\") == std::string::npos) return n;
    }
    return std::string("user");
  }();
  return name;
}

namespace {

// Looked up as the program loads: the look-up is then never under way when a thread forks (a forked
// child would wait for it for ever).
[[maybe_unused]] const bool kUserNameAtLoad = (userName(), true);

// The root this thread has seen prepared last.
thread_local std::string tPreparedRoot;

// The roots prepared in this process, under their lock. Never destroyed: threads may still
// prepare a root while the process exits.
struct PreparedRoots {
  ForkSafeMutex lock;
  std::set<std::string> roots;
};

PreparedRoots& preparedRoots() {
  static PreparedRoots* const made = new PreparedRoots;
  return *made;
}

// Made as the program loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kPreparedRootsMadeAtLoad = (preparedRoots(), true);

// Prepares the root (once per process, and again when its user folder has gone) under the lock.
void prepareRoot(const std::string& root) {
  std::set<std::string>& prepared = preparedRoots().roots;
  std::string profile = hostOfDriveC(root, folderPath(KnownFolder::UserProfile));
  std::lock_guard<ForkSafeMutex> g(preparedRoots().lock);
  struct stat st;
  if (prepared.count(root) && ::stat(profile.c_str(), &st) == 0) {
    tPreparedRoot = root;
    return;
  }
  bool ok = true;
  for (KnownFolder f : kAllFolders) {
    std::string host = hostOfDriveC(root, folderPath(f));
    if (f == KnownFolder::Temp) {
      ok = makeHostFolders(host, 0700) && ::chmod(host.c_str(), 0700) == 0 && ok;
    } else {
      ok = makeHostFolders(host, 0755) && ok;
    }
  }
  if (ok) {
    prepared.insert(root);
    tPreparedRoot = root;
  }
}

}  // namespace

void ensureMachine() {
  std::string root = machineRoot();
  if (root == tPreparedRoot) {
    struct stat st;
    std::string profile = hostOfDriveC(root, folderPath(KnownFolder::UserProfile));
    if (::stat(profile.c_str(), &st) == 0) return;
  }
  prepareRoot(root);
}

void ensureMachinePrepared() {
  std::string root = machineRoot();
  if (!tPreparedRoot.empty() && root == tPreparedRoot) return;
  prepareRoot(root);
}

std::string knownFolder(KnownFolder folder) {
  ensureMachine();
  return folderPath(folder);
}

std::string tempFolder() { return knownFolder(KnownFolder::Temp); }

namespace {

// An open folder, closed when it goes.
class FolderFd {
 public:
  explicit FolderFd(int fd = -1) : fd_(fd) {}
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;
  ~FolderFd() { reset(-1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The words of a system error a user can act on: a full disk is called so.
std::string errorWords(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full";
  return std::strerror(error);
}

// The mode bits of a folder as they are written ("0777").
std::string modeText(mode_t mode) {
  char text[8] = {};
  std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
  return text;
}

// The checks of the folder that holds a private folder (open as fd, at `above`): a folder of the
// running user or of root that others may not write.
bool parentChecked(int fd, const std::string& above, std::string* why) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *why = toWindowsPath(above) + ": " + errorWords(errno);
    return false;
  }
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    *why = "its parent folder " + toWindowsPath(above) + " is owned by another user";
    return false;
  }
  if (st.st_mode & S_IWOTH) {
    *why = "its parent folder " + toWindowsPath(above) + " is writable by others (its mode is " +
           modeText(st.st_mode) + ")";
    return false;
  }
  return true;
}

// Walks from the folder of the machine's drive that holds `host` (the host's root for a path
// outside the machine root) down to `host`, one folder at a time and never through a symbolic
// link: each step is opened relative to the one above it without following a link, so nothing is
// made in, or checked of, a folder a link leads to. The folder that holds the last one is checked
// (parentChecked) before the last one is looked at or made. With `make`, a missing folder is made
// (mode 0755, the last one 0700) and *made tells whether the last one was. On success *folder
// holds the last one open. False with the reason in *why; *missing (may be null)
// tells that a folder was missing (only without `make`).
bool walkWithoutLinks(const std::string& host, bool make, FolderFd* folder, bool* made,
                      bool* missing, std::string* why) {
  if (made) *made = false;
  if (missing) *missing = false;
  std::string base = "/";
  const std::string drives = machineRoot() + "/drive_";
  if (host.compare(0, drives.size(), drives) == 0 && host.size() > drives.size() &&
      (host.size() == drives.size() + 1 || host[drives.size() + 1] == '/')) {
    base = host.substr(0, drives.size() + 1);
  }
  std::vector<std::string> parts;
  for (size_t from = base.size(); from < host.size();) {
    const size_t slash = host.find('/', from);
    const size_t end = slash == std::string::npos ? host.size() : slash;
    if (end > from) parts.push_back(host.substr(from, end - from));
    from = end + 1;
  }
  if (parts.empty()) {
    *why = "no folder";
    return false;
  }
  folder->reset(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder->get() < 0) {
    *why = toWindowsPath(base) + ": " + errorWords(errno);
    return false;
  }
  std::string path = base == "/" ? std::string() : base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (last && !parentChecked(folder->get(), path, why)) return false;
    path += "/" + parts[i];
    int next =
        ::openat(folder->get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && !make) {
      if (missing) *missing = true;
      *why = toWindowsPath(path) + " is missing";
      return false;
    }
    if (next < 0 && errno == ENOENT) {
      if (::mkdirat(folder->get(), parts[i].c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST) {
        *why = (last ? std::string("it") : toWindowsPath(path)) +
               " cannot be made: " + errorWords(errno);
        return false;
      }
      noteChange("mkdir", path);
      if (last && made) *made = true;
      next = ::openat(folder->get(), parts[i].c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      const int error = errno;
      struct stat st;
      const bool link = ::fstatat(folder->get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(st.st_mode);
      const std::string what = last ? std::string("it") : toWindowsPath(path);
      *why = link               ? what + " is a symbolic link"
             : error == ENOTDIR ? what + " is not a folder"
                                : what + ": " + errorWords(error);
      return false;
    }
    folder->reset(next);
  }
  return true;
}

// The checks of a private folder, open (its parent was checked on the way).
bool privateFolderChecked(int folderFd, std::string* why) {
  struct stat st;
  if (::fstat(folderFd, &st) != 0) {
    *why = errorWords(errno);
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *why = "it is not owned by the running user";
    return false;
  }
  if ((st.st_mode & 07777) != 0700) {
    *why = "others may use it: its mode is " + modeText(st.st_mode) + ", not 0700";
    return false;
  }
  return true;
}

std::string privateFolderHost(std::string_view windowsPath) {
  std::string host = toHostPath(windowsPath);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace

bool makePrivateFolder(std::string_view windowsPath, std::string* why) {
  std::string reason;
  const std::string host = privateFolderHost(windowsPath);
  FolderFd folder;
  bool made = false;
  const bool ok = !host.empty() && walkWithoutLinks(host, true, &folder, &made, nullptr, &reason) &&
                  privateFolderChecked(folder.get(), &reason);
  if (ok && made) {
    // What is kept in the folder must not lose its way there in a power cut: the names of the
    // folder and of a parent made with it reach the disk before anything is put inside.
    const std::string above = host.substr(0, host.find_last_of('/'));
    const size_t grand = above.find_last_of('/');
    if (!syncHostFolder(above) ||
        (grand != std::string::npos && grand > 0 && !syncHostFolder(above.substr(0, grand)))) {
      reason = "it cannot be forced to disk: " + errorWords(errno);
      if (why) *why = reason;
      return false;
    }
  }
  if (!ok && why) *why = host.empty() ? std::string("no folder") : reason;
  return ok;
}

bool checkPrivateFolder(std::string_view windowsPath, std::string* why) {
  std::string reason;
  const std::string host = privateFolderHost(windowsPath);
  FolderFd folder;
  bool missing = false;
  if (host.empty()) return true;
  if (walkWithoutLinks(host, false, &folder, nullptr, &missing, &reason) &&
      privateFolderChecked(folder.get(), &reason)) {
    return true;
  }
  if (missing) return true;
  if (why) *why = reason;
  return false;
}

bool isKnownFolder(std::string_view windowsPath) {
  auto key = [](std::string_view path) {
    std::string host = absoluteHostPath(toHostPath(path));
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    for (char& c : host) {
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return host;
  };
  if (windowsPath.empty()) return false;
  const std::string wanted = key(windowsPath);
  if (wanted.empty()) return false;
  std::vector<std::string> machineFolders = {
      "C:\\Users",
      "C:\\Users\\Public",
      "C:\\Program Files\\Common Files",
      "C:\\Program Files (x86)\\Common Files",
      "C:\\Windows",
      "C:\\Windows\\System32",
      "C:\\Windows\\SysWOW64",
  };
  for (KnownFolder f : kAllFolders) machineFolders.push_back(folderPath(f));
  for (const std::string& folder : machineFolders) {
    if (key(folder) == wanted) return true;
  }
  return false;
}

std::string createTempFile(std::string_view folderWin, std::string_view prefix,
                           std::string_view suffix) {
  bool ok = false;
  std::string t = tempTemplate(folderWin, prefix, suffix, ok);
  if (!ok) return std::string();
  int fd = ::mkostemps(&t[0], int(suffix.size()), O_CLOEXEC);
  if (fd < 0) {
    setTempError(errno);
    return std::string();
  }
  noteChange("create", t);
  ::close(fd);
  return toWindowsPath(t);
}

std::string createTempFolder(std::string_view folderWin, std::string_view prefix) {
  bool ok = false;
  std::string t = tempTemplate(folderWin, prefix, "", ok);
  if (!ok) return std::string();
  if (::mkdtemp(&t[0]) == nullptr) {
    setTempError(errno);
    return std::string();
  }
  noteChange("mkdir", t);
  return toWindowsPath(t);
}

}  // namespace plat

#include "plat/KnownFolders.h"

#include "plat/ChangePoints.h"
#include "plat/ForkSafeMutex.h"
#include "plat/DiskSync.h"
#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"

#include <cerrno>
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

bool makePrivateFolder(std::string_view windowsPath, std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  std::string host = toHostPath(windowsPath);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  const size_t slash = host.find_last_of('/');
  if (host.empty() || slash == std::string::npos || slash == 0) return refuse("no folder");
  const std::string parent = host.substr(0, slash);
  if (!makeHostFolders(parent, 0755)) return refuse("its parent folder cannot be made");
  if (::mkdir(host.c_str(), 0700) == 0) {
    noteChange("mkdir", host);
    // What is kept in the folder must not lose its way there in a power cut: the names of the
    // folder and of a parent made with it reach the disk before anything is put inside.
    const size_t above = parent.find_last_of('/');
    if (!syncHostFolder(parent) ||
        (above != std::string::npos && above > 0 && !syncHostFolder(parent.substr(0, above)))) {
      return refuse(std::string("it cannot be forced to disk (") + std::strerror(errno) + ")");
    }
  } else if (errno != EEXIST) {
    return refuse(std::string("it cannot be made (") + std::strerror(errno) + ")");
  }
  struct stat st;
  if (::lstat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return refuse("its parent is not a folder");
  }
  if (st.st_mode & S_IWOTH) return refuse("its parent folder is writable by others");
  if (::lstat(host.c_str(), &st) != 0) return refuse(std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return refuse("it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return refuse("it is not a folder");
  if (st.st_uid != ::geteuid()) return refuse("it is not owned by the running user");
  if ((st.st_mode & 0777) != 0700) return refuse("others may use it (its mode is not 0700)");
  return true;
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

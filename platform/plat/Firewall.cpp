#include "plat/Firewall.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plat/FileReplace.h"
#include "plat/ChangePoints.h"
#include "plat/DiskSync.h"
#include "plat/DiskSpace.h"
#include "plat/Errors.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"
#include "plat/RegistryText.h"

namespace plat {

namespace {

// The rules of the store, in the order they were added.
struct Store {
  std::vector<FirewallApplication> apps;
  std::vector<FirewallPort> ports;
};

bool acceptable(std::string_view text) { return text.find_first_of("\t\r\n") == std::string::npos; }

std::vector<std::string> splitTabs(const std::string& line, size_t parts) {
  std::vector<std::string> out;
  size_t from = 0;
  while (out.size() + 1 < parts) {
    const size_t tab = line.find('\t', from);
    if (tab == std::string::npos) break;
    out.push_back(line.substr(from, tab - from));
    from = tab + 1;
  }
  out.push_back(line.substr(from));
  return out;
}

// Reads the store; a missing file is an empty store. False when it cannot be read.
bool readStore(Store& store) {
  std::ifstream in(firewallStorePath(), std::ios::binary);
  if (!in) return errno == ENOENT;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("APP\t", 0) == 0) {
      const auto f = splitTabs(line, 4);
      if (f.size() != 4) continue;
      store.apps.push_back(FirewallApplication{f[2], f[3], f[1] == "1"});
    } else if (line.rfind("PORT\t", 0) == 0) {
      const auto f = splitTabs(line, 5);
      if (f.size() != 5) continue;
      store.ports.push_back(
          FirewallPort{std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), f[4], f[3] == "1"});
    }
  }
  return !in.bad();
}

// Writes the store through a new file that takes its place (synced first, so a power cut leaves
// the old store or the new one); an empty store removes the file. 0, or the Windows error number
// of the failure (ERROR_DISK_FULL for a full disk).
unsigned writeStore(const Store& store) {
  const std::string path = firewallStorePath();
  if (store.apps.empty() && store.ports.empty()) {
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? 0 : winErrorFromErrno(errno);
    noteChange("delete", path);
    return 0;
  }
  std::ostringstream text;
  for (const auto& app : store.apps) {
    text << "APP\t" << (app.enabled ? 1 : 0) << '\t' << app.path << '\t' << app.name << '\n';
  }
  for (const auto& port : store.ports) {
    text << "PORT\t" << port.port << '\t' << port.protocol << '\t' << (port.enabled ? 1 : 0) << '\t'
         << port.name << '\n';
  }
  const std::string bytes = text.str();
  const std::string temp = toHostPath(createReplacementFile(toWindowsPath(path)));
  if (temp.empty()) return lastError() != 0 ? lastError() : ERROR_ACCESS_DENIED;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = fd >= 0 && writeFileBytes(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0644) == 0 &&
            syncDescriptor(fd);
  int error = ok ? 0 : errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    noteRename(temp, path);
    // The rule is on disk once this returns: its folder is synced too.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || syncHostFolder(slash == 0 ? "/" : path.substr(0, slash))) {
      return 0;
    }
    return winErrorFromErrno(errno);
  }
  if (ok) error = errno;
  if (::unlink(temp.c_str()) == 0) noteChange("delete", temp);
  return winErrorFromErrno(error);
}

// Runs a look or a change of the store under the lock of the machine root (a lock on its folder).
// change returns whether the store must be written.
int32_t withStore(const std::function<bool(Store&)>& change) {
  const std::string root = machineRoot();
  makeHostFolders(root, 0700);
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FW_E_FAIL;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return FW_E_FAIL;
    }
  }
  // A writer killed between making its new store file and the rename left that file: under the
  // lock nobody else writes, so it can go.
  removeReplacementLeftovers(toWindowsPath(firewallStorePath()));
  Store store;
  int32_t result = FW_S_OK;
  if (!readStore(store)) {
    result = FW_E_FAIL;
  } else if (change(store)) {
    const unsigned written = writeStore(store);
    if (written != 0) result = firewallResultOfError(written);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return result;
}

}  // namespace

std::string firewallStorePath() { return machineRoot() + "/firewall.rules"; }
std::string firewallSwitchPath() { return machineRoot() + "/firewall.unreachable"; }

int32_t firewallConnect() {
  struct stat st;
  return ::stat(firewallSwitchPath().c_str(), &st) == 0 ? FW_E_SERVICE_UNREACHABLE : FW_S_OK;
}

int32_t firewallFindApplication(std::string_view path, FirewallApplication* out) {
  bool found = false;
  const int32_t result = withStore([&](Store& store) {
    for (const auto& app : store.apps) {
      if (asciiEqualNoCase(app.path, path)) {
        if (out) *out = app;
        found = true;
        break;
      }
    }
    return false;
  });
  if (result != FW_S_OK) return result;
  return found ? FW_S_OK : FW_E_NOT_FOUND;
}

int32_t firewallAddApplication(std::string_view path, std::string_view name, bool* alreadyPresent) {
  if (alreadyPresent) *alreadyPresent = false;
  if (path.empty() || !acceptable(path) || !acceptable(name)) return FW_E_INVALIDARG;
  return withStore([&](Store& store) {
    for (auto& app : store.apps) {
      if (asciiEqualNoCase(app.path, path)) {
        app.name = std::string(name);
        app.enabled = true;
        if (alreadyPresent) *alreadyPresent = true;
        return true;
      }
    }
    store.apps.push_back(FirewallApplication{std::string(path), std::string(name), true});
    return true;
  });
}

int32_t firewallRemoveApplication(std::string_view path) {
  return withStore([&](Store& store) {
    for (auto it = store.apps.begin(); it != store.apps.end(); ++it) {
      if (asciiEqualNoCase(it->path, path)) {
        store.apps.erase(it);
        return true;
      }
    }
    return false;
  });
}

int32_t firewallFindPort(int port, int protocol, FirewallPort* out) {
  bool found = false;
  const int32_t result = withStore([&](Store& store) {
    for (const auto& rule : store.ports) {
      if (rule.port == port && rule.protocol == protocol) {
        if (out) *out = rule;
        found = true;
        break;
      }
    }
    return false;
  });
  if (result != FW_S_OK) return result;
  return found ? FW_S_OK : FW_E_NOT_FOUND;
}

int32_t firewallAddPort(int port, int protocol, std::string_view name, bool* alreadyPresent) {
  if (alreadyPresent) *alreadyPresent = false;
  if (!acceptable(name) || port < 1 || port > 65535) return FW_E_INVALIDARG;
  return withStore([&](Store& store) {
    for (auto& rule : store.ports) {
      if (rule.port == port && rule.protocol == protocol) {
        rule.name = std::string(name);
        rule.enabled = true;
        if (alreadyPresent) *alreadyPresent = true;
        return true;
      }
    }
    store.ports.push_back(FirewallPort{port, protocol, std::string(name), true});
    return true;
  });
}

int32_t firewallRemovePort(int port, int protocol) {
  return withStore([&](Store& store) {
    for (auto it = store.ports.begin(); it != store.ports.end(); ++it) {
      if (it->port == port && it->protocol == protocol) {
        store.ports.erase(it);
        return true;
      }
    }
    return false;
  });
}

}  // namespace plat

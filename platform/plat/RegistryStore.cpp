#include "plat/RegistryStore.h"

#include "plat/ChangePoints.h"
#include "plat/DiskSync.h"
#include "plat/DiskSpace.h"
#include "plat/Errors.h"
#include "plat/FileReplace.h"
#include "plat/HostIo.h"
#include "plat/Paths.h"
#include "plat/Registry.h"
#include "plat/RegistryFile.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr size_t kMaxCachedMachines = 8;

struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;

  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
};

FileStamp stampOf(const std::string& path) {
  FileStamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(size_t(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

// Writes text to a new file beside `path` (synced, so that a power cut leaves the old file or the
// new one) and renames it over `path`. 0 or a Windows error. Called under the registry's lock, so a
// new file that a writer killed half way left beside `path` is removed first.
unsigned replaceFile(const std::string& path, const std::string& text) {
  const std::string windowsPath = toWindowsPath(path);
  removeReplacementLeftovers(windowsPath);
  const std::string tempWin = createReplacementFile(windowsPath);
  if (tempWin.empty()) return lastError();
  const std::string tmp = toHostPath(tempWin);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (::unlink(tmp.c_str()) == 0) noteChange("delete", tmp);
    return winErrorFromErrno(err);
  }
  if (!writeFileBytes(fd, text.data(), text.size()) || !syncDescriptor(fd)) {
    int err = errno;
    ::close(fd);
    if (::unlink(tmp.c_str()) == 0) noteChange("delete", tmp);
    return winErrorFromErrno(err);
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    if (::unlink(tmp.c_str()) == 0) noteChange("delete", tmp);
    return winErrorFromErrno(err);
  }
  noteRename(tmp, path);
  // The new name is on disk before anything that relies on the change (a log deleted after an
  // unregistration).
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !syncHostFolder(slash == 0 ? "/" : path.substr(0, slash))) {
    return winErrorFromErrno(errno);
  }
  return ERROR_SUCCESS;
}

uint64_t newStamp() {
  static std::mt19937_64 gen([] {
    std::random_device rd;
    uint64_t seed = (uint64_t(rd()) << 32) ^ rd();
    seed ^= uint64_t(::getpid()) << 17;
    seed ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
  }());
  uint64_t v = 0;
  while (v == 0) v = gen();
  return v;
}

struct HiveCache {
  std::unique_ptr<RegistryKey> tree;
  uint64_t stamp = 0;
  FileStamp file;
};

// The registry of one machine root as this process last read it.
class MachineRegistry : public RegistryTransaction {
 public:
  explicit MachineRegistry(std::string root)
      : root_(std::move(root)), folder_(root_ + "/registry") {}
  ~MachineRegistry() override { closeLock(); }

  const std::string& machineRoot() const override { return root_; }

  unsigned hive(RegistryRoot root, RegistryKey*& out) override {
    out = nullptr;
    HiveCache& h = hives_[int(root)];
    uint64_t stamp = readStamp(root);
    FileStamp file = stampOf(fileOf(root));
    if (!h.tree || h.stamp != stamp || !(h.file == file)) {
      h.tree.reset();
      auto tree = std::make_unique<RegistryKey>(registryRootName(root));
      if (file.exists) {
        std::string text;
        if (!readWholeFile(fileOf(root), text)) return ERROR_BADDB;
        size_t line = 0;
        if (loadRegFile(text, root, *tree, &line) != ERROR_SUCCESS) {
          // Refused whole and left as it is; said once per reading, naming file and line.
          std::fprintf(stderr, "registry: %s is unreadable at line %zu\n", fileOf(root).c_str(),
                       line);
          return ERROR_BADDB;
        }
      } else {
        seedRegistryHive(root, *tree);
      }
      h.tree = std::move(tree);
      h.stamp = stamp;
      h.file = file;
    }
    out = h.tree.get();
    return ERROR_SUCCESS;
  }

  void changed(RegistryRoot root) override { changed_[int(root)] = true; }

  // Opens the lock file (again when it has been replaced, if `check`); 0 or a Windows error.
  unsigned openLock(bool check) {
    std::string lockPath = folder_ + "/registry.lock";
    if (lockFd_ >= 0 && check) {
      struct stat st;
      if (::stat(lockPath.c_str(), &st) != 0 || st.st_ino != lockIno_ || st.st_dev != lockDev_)
        closeLock();
    }
    if (lockFd_ < 0) {
      if (!makeHostFolders(folder_)) return winErrorFromErrno(errno);
      lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (lockFd_ < 0) return winErrorFromErrno(errno);
      struct stat st;
      ::fstat(lockFd_, &st);
      lockIno_ = st.st_ino;
      lockDev_ = st.st_dev;
      for (auto& h : hives_) h = HiveCache();
    }
    return ERROR_SUCCESS;
  }

  // Takes the machine's registry lock for a change; 0 or a Windows error.
  unsigned lock() {
    unsigned r = openLock(true);
    if (r != ERROR_SUCCESS) return r;
    while (::flock(lockFd_, LOCK_EX) != 0) {
      if (errno != EINTR) return winErrorFromErrno(errno);
    }
    for (auto& c : changed_) c = false;
    return ERROR_SUCCESS;
  }

  void unlock() {
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
  }

  // Writes the changed roots; on failure the root is read again from its file next time.
  unsigned saveChanged() {
    unsigned result = ERROR_SUCCESS;
    for (int i = 0; i < kRegistryRootCount; ++i) {
      if (!changed_[i]) continue;
      changed_[i] = false;
      unsigned r = save(RegistryRoot(i));
      if (r != ERROR_SUCCESS) {
        hives_[i] = HiveCache();
        if (result == ERROR_SUCCESS) result = r;
      }
    }
    return result;
  }

  // Drops unsaved changes.
  void discardChanged() {
    for (int i = 0; i < kRegistryRootCount; ++i) {
      if (changed_[i]) hives_[i] = HiveCache();
      changed_[i] = false;
    }
  }

  // Writes the fresh-machine file of every root that has none (under the lock).
  unsigned seedMissing() {
    for (int i = 0; i < kRegistryRootCount; ++i) {
      if (stampOf(fileOf(RegistryRoot(i))).exists) continue;
      RegistryKey* tree = nullptr;
      unsigned r = hive(RegistryRoot(i), tree);
      if (r != ERROR_SUCCESS) return r;
      changed_[i] = true;
    }
    return saveChanged();
  }

  bool seeded = false;

 private:
  std::string fileOf(RegistryRoot root) const {
    return folder_ + "/" + registryRootShortName(root) + ".reg";
  }

  uint64_t readStamp(RegistryRoot root) const {
    unsigned char b[8] = {0};
    if (lockFd_ < 0 || ::pread(lockFd_, b, 8, off_t(8 * int(root))) != 8) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  }

  unsigned save(RegistryRoot root) {
    HiveCache& h = hives_[int(root)];
    if (!h.tree) return ERROR_BADDB;
    std::string text;
    text.reserve(size_t(h.file.size) + 4096);
    text += kRegFileHeader;
    text += "\r\n\r\n";
    appendRegFileKeys(text, registryRootName(root), *h.tree);
    unsigned r = replaceFile(fileOf(root), text);
    if (r != ERROR_SUCCESS) return r;
    uint64_t stamp = newStamp();
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(stamp >> (8 * i));
    if (::pwrite(lockFd_, b, 8, off_t(8 * int(root))) != 8) return winErrorFromErrno(errno);
    h.stamp = stamp;
    h.file = stampOf(fileOf(root));
    return ERROR_SUCCESS;
  }

  void closeLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }

  std::string root_;
  std::string folder_;
  int lockFd_ = -1;
  ino_t lockIno_ = 0;
  dev_t lockDev_ = 0;
  HiveCache hives_[kRegistryRootCount];
  bool changed_[kRegistryRootCount] = {false, false, false, false};
};

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

// Machines by root path, most recently used first.
std::list<std::unique_ptr<MachineRegistry>>& machines() {
  static std::list<std::unique_ptr<MachineRegistry>> list;
  return list;
}

MachineRegistry& machineFor(const std::string& root) {
  auto& list = machines();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->machineRoot() == root) {
      list.splice(list.begin(), list, it);
      return *list.front();
    }
  }
  list.push_front(std::make_unique<MachineRegistry>(root));
  while (list.size() > kMaxCachedMachines) list.pop_back();
  return *list.front();
}

}  // namespace

std::string registryFolder() { return machineRoot() + "/registry"; }

void forgetMachineRegistry(const std::string& machineRoot) {
  std::lock_guard<std::mutex> guard(registryMutex());
  machines().remove_if([&machineRoot](const std::unique_ptr<MachineRegistry>& machine) {
    return machine->machineRoot() == machineRoot;
  });
}

unsigned withRegistry(const std::string& machineRoot, bool write,
                      const std::function<unsigned(RegistryTransaction&)>& fn) {
  std::lock_guard<std::mutex> guard(registryMutex());
  MachineRegistry& m = machineFor(machineRoot);
  if (!m.seeded) {
    unsigned r = m.lock();
    if (r != ERROR_SUCCESS) return r;
    r = m.seedMissing();
    m.unlock();
    if (r != ERROR_SUCCESS) return r;
    m.seeded = true;
  }
  if (!write) {
    // Readers take no lock: a root file is only ever replaced whole, and a root is read again
    // whenever its stamp or its file differs from what was read.
    unsigned r = m.openLock(false);
    if (r != ERROR_SUCCESS) return r;
    unsigned result = fn(m);
    m.discardChanged();
    return result;
  }
  unsigned r = m.lock();
  if (r != ERROR_SUCCESS) return r;
  unsigned result = fn(m);
  if (result == ERROR_SUCCESS) {
    result = m.saveChanged();
  } else {
    m.discardChanged();  // a change that failed halfway is not written
  }
  m.unlock();
  return result;
}

}  // namespace plat

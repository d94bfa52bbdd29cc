#include "plat/DiskSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "plat/ChangePoints.h"
#include "plat/ForkSafeMutex.h"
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

// The folders in which this process changed a name since they were last synced (host paths).
struct ChangedFolders {
  ForkSafeMutex lock;  // taken by every writer of every thread: no fork may find it held
  std::set<std::string> hosts;
};

ChangedFolders& changedFolders() {
  // Never destroyed: a writer may note a change while the program ends.
  static ChangedFolders* folders = new ChangedFolders;
  return *folders;
}

// Made as the program loads: its making is then never under way when a thread forks (a forked child
// would wait for it for ever).
[[maybe_unused]] const bool kChangedFoldersMadeAtLoad = (changedFolders(), true);

// At most this many syncs are waited for at once. The file system gathers the syncs that wait
// together into one commit of its journal and one flush of the disk's cache; one at a time, each
// would wait for a commit of its own (measured: 500 files synced one after the other took 60 times
// as long as one sync of their file system, 64 at a time about as long as it with 50 000 files,
// and with another program writing gigabytes a 30th of it).
constexpr size_t kSyncsAtOnce = 64;

// One file or folder to sync, and how it went (0, or the errno of its failure).
struct SyncJob {
  std::string host;
  bool folder = false;
  int error = 0;
};

void runSync(SyncJob& job) {
  const OpenPath open(job.host, job.folder ? O_DIRECTORY : 0);
  if (open.fd() < 0) {
    // What is not there holds nothing to keep.
    if (errno != ENOENT && errno != ENOTDIR) job.error = errno;
    return;
  }
  if (::fsync(open.fd()) != 0) {
    job.error = errno;
    return;
  }
  if (job.folder) {
    noteSync("fsyncdir", job.host);
  } else {
    noteFileSync(open.fd());
  }
}

// Syncs every job, up to kSyncsAtOnce at a time: true when none failed (errno set otherwise).
bool runSyncs(std::vector<SyncJob>& jobs) {
  if (jobs.empty()) return true;
  std::atomic<size_t> next{0};
  auto work = [&jobs, &next] {
    for (size_t i = next++; i < jobs.size(); i = next++) runSync(jobs[i]);
  };
  const size_t helpers = std::min(kSyncsAtOnce, jobs.size()) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers: the syncs still all run
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
  for (const SyncJob& job : jobs) {
    if (job.error != 0) {
      errno = job.error;
      return false;
    }
  }
  return true;
}

// The jobs of the given files and, with `folders`, of every folder with a changed name (taken
// out of the set; the caller puts back those that failed).
std::vector<SyncJob> jobsOf(const std::vector<std::string>& windowsPaths, bool folders) {
  std::vector<SyncJob> jobs;
  jobs.reserve(windowsPaths.size());
  for (const std::string& path : windowsPaths) {
    std::string host = toHostPath(path);
    if (!host.empty()) jobs.push_back(SyncJob{std::move(host), false, 0});
  }
  if (folders) {
    ChangedFolders& changed = changedFolders();
    std::lock_guard<ForkSafeMutex> hold(changed.lock);
    for (const std::string& host : changed.hosts) jobs.push_back(SyncJob{host, true, 0});
    changed.hosts.clear();
  }
  return jobs;
}

bool syncJobs(std::vector<SyncJob> jobs) {
  const bool all = runSyncs(jobs);
  if (!all) {
    const int err = errno;
    ChangedFolders& changed = changedFolders();
    std::lock_guard<ForkSafeMutex> hold(changed.lock);
    for (const SyncJob& job : jobs) {
      if (job.folder && job.error != 0) changed.hosts.insert(job.host);
    }
    errno = err;
  }
  return all;
}

}  // namespace

void noteNameChange(const std::string& hostPath) {
  if (hostPath.empty()) return;
  std::string folder = parentOf(hostPath);
  ChangedFolders& changed = changedFolders();
  std::lock_guard<ForkSafeMutex> hold(changed.lock);
  changed.hosts.insert(std::move(folder));
}

bool syncFiles(const std::vector<std::string>& windowsPaths) {
  return syncJobs(jobsOf(windowsPaths, false));
}

bool syncChangedFolders() { return syncJobs(jobsOf({}, true)); }

bool syncFilesAndChangedFolders(const std::vector<std::string>& windowsPaths) {
  return syncJobs(jobsOf(windowsPaths, true));
}

bool syncDescriptor(int fd) {
  if (::fsync(fd) != 0) return false;
  noteFileSync(fd);
  return true;
}

bool syncHostFolder(const std::string& hostFolder) {
  const OpenPath folder(hostFolder, O_DIRECTORY);
  if (folder.fd() < 0 || ::fsync(folder.fd()) != 0) return false;
  noteSync("fsyncdir", hostFolder);
  ChangedFolders& changed = changedFolders();
  std::lock_guard<ForkSafeMutex> hold(changed.lock);
  changed.hosts.erase(hostFolder);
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

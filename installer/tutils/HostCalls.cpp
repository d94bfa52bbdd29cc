/*
 * Wraps POSIX and Linux calls for files, the terminal, memory figures, processors and threads
 * behind plain C++ types. The functions share no state; results come back as return values or
 * through pointers, and failures as false, 0, -1 or an empty list. Memory figures are read from
 * /proc or sysconf at each call, so they are snapshots.
 */
#include "tutils/HostCalls.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

namespace TUtils {
namespace host {

bool syncFile(FILE* f) {
  if (!f) {
    errno = EBADF;
    return false;
  }
  // fsync covers only what the kernel has received, so the stream's own buffer must go out first.
  if (std::fflush(f) != 0) return false;
  int fd = ::fileno(f);
  if (fd < 0) {  // a translating (text-mode) stream has no descriptor of its own: sync everything
    ::sync();
    return true;
  }
  return ::fsync(fd) == 0;
}

bool truncateFileHere(FILE* f) {
  if (!f) {
    errno = EBADF;
    return false;
  }
  if (std::fflush(f) != 0) return false;
  // Taken after the flush, so bytes still buffered count towards the position and are not written
  // behind the new end later.
  off_t pos = ::ftello(f);
  if (pos < 0) return false;
  return ::ftruncate(::fileno(f), pos) == 0;
}

int64_t streamFileSize(FILE* f) {
  if (!f) {
    errno = EBADF;
    return -1;
  }
  // Lets bytes still in the stream's buffer count in the size; a failed flush is ignored and the
  // size on disk is returned.
  std::fflush(f);
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool terminalSize(int* columns, int* rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  // A terminal that does not know its size may report 0 by 0, which still returns true.
  if (!::isatty(STDOUT_FILENO) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
  if (columns) *columns = ws.ws_col;
  if (rows) *rows = ws.ws_row;
  return true;
}

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool stdoutIsOpen() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool writeStdout(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

uint64_t physicalMemoryBytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t availablePhysicalBytes() {
  // MemAvailable counts reclaimable caches too, as the free figure of Windows does.
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  // Reads name, number and unit as three words. The loop ends at the first entry that does not fit
  // this form, and the figure from sysconf, which leaves out reclaimable caches, takes over.
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t addressSpaceBytes() {
  struct rlimit rl;
  // Uses the soft limit, the one the kernel enforces.
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) return uint64_t(rl.rlim_cur);
  return uint64_t(1) << 47;  // the user half of a 48-bit address space
}

uint64_t usedAddressSpaceBytes() {
  std::ifstream in("/proc/self/statm");
  uint64_t pages = 0;
  // The first field of statm is the total program size in pages, the second the resident part.
  if (!(in >> pages)) return 0;
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? pages * uint64_t(size) : 0;
}

int64_t residentBytes() {
  std::ifstream in("/proc/self/statm");
  uint64_t total = 0, resident = 0;
  if (!(in >> total >> resident)) return -1;
  long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? int64_t(resident * uint64_t(size)) : -1;
}

bool isReadOnly(const std::string& hostPath) {
  struct stat st;
  // Tests the owner's permission bit, not whether this process could write. lstat looks at a
  // symbolic link itself rather than its target, and a path that cannot be examined counts as not
  // read-only.
  return ::lstat(hostPath.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool changeDirectory(const std::string& hostPath) { return ::chdir(hostPath.c_str()) == 0; }

int processId() { return static_cast<int>(::getpid()); }

std::vector<int> processCpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

bool startThread(ThreadEntry entry, void* arg, size_t stackSize, uint64_t* handle, int* error) {
  pthread_attr_t attr;
  int rc = ::pthread_attr_init(&attr);
  if (rc == 0 && stackSize > 0) {
    // pthread_attr_setstacksize refuses sizes below the minimum, so small requests are raised.
    if (stackSize < size_t(PTHREAD_STACK_MIN)) stackSize = PTHREAD_STACK_MIN;
    rc = ::pthread_attr_setstacksize(&attr, stackSize);
  }
  pthread_t t{};
  if (rc == 0) rc = ::pthread_create(&t, &attr, entry, arg);
  ::pthread_attr_destroy(&attr);
  // pthread functions return their error code instead of setting errno; success stores 0 here.
  if (error) *error = rc;
  if (rc != 0) return false;
  if (handle) *handle = static_cast<uint64_t>(t);
  return true;
}

// Waits for the thread to end and discards its result. The handle must not be joined or detached
// again afterwards.
void joinThread(uint64_t handle) { ::pthread_join(static_cast<pthread_t>(handle), nullptr); }

void detachThread(uint64_t handle) { ::pthread_detach(static_cast<pthread_t>(handle)); }

bool setThreadCpus(uint64_t handle, const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Numbers outside the set are skipped, since CPU_SET must stay inside its fixed bit array. If
  // none remain, the system refuses the empty set.
  for (int c : cpus)
    if (c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &set);
  return ::pthread_setaffinity_np(static_cast<pthread_t>(handle), sizeof set, &set) == 0;
}

std::vector<int> currentThreadCpus() {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::pthread_getaffinity_np(::pthread_self(), sizeof set, &set) != 0) return out;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

// Linux applies the nice value to the single thread whose id is given, so other threads keep
// theirs.
void setCurrentThreadLowPriority(bool low) {
  // Threads of the normal scheduling class differ only by their nice value; raising it back needs a
  // privilege a normal user may lack, so a failure is ignored.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), low ? 10 : 0);
}

void setCurrentThreadName(const char* name) {
  if (!name) return;
  // Linux allows 16 bytes including the terminator and rejects longer names outright, hence the
  // cut.
  char cut[16];
  std::strncpy(cut, name, sizeof cut - 1);
  cut[sizeof cut - 1] = '\0';
  ::pthread_setname_np(::pthread_self(), cut);
}

int currentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

}  // namespace host
}  // namespace TUtils

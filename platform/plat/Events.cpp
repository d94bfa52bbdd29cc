#include "plat/Events.h"

#include "plat/Errors.h"
#include "plat/Paths.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

// ---- Event ---------------------------------------------------------------------------------

Event::Event(bool manualReset, bool initiallySet)
    : manual_(manualReset), signalled_(initiallySet) {}

void Event::set() {
  {
    std::lock_guard<std::mutex> g(m_);
    signalled_ = true;
  }
  if (manual_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void Event::reset() {
  std::lock_guard<std::mutex> g(m_);
  signalled_ = false;
}

bool Event::wait(uint32_t ms) {
  std::unique_lock<std::mutex> lk(m_);
  auto ready = [this] { return signalled_; };
  if (ms == INFINITE) {
    cv_.wait(lk, ready);
  } else if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), ready)) {
    setLastError(WAIT_TIMEOUT);
    return false;
  }
  if (!manual_) signalled_ = false;
  return true;
}

// ---- NamedEvent ----------------------------------------------------------------------------

namespace {

uint64_t fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex64(uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
  return s;
}

// glibc keeps a named semaphore "/x" as the file /dev/shm/sem.x.
std::string semaphoreFile(const std::string& semName) {
  return "/dev/shm/sem." + semName.substr(1);
}

void drain(sem_t* sem) {
  while (::sem_trywait(sem) == 0) {
  }
}

}  // namespace

std::string NamedEvent::semaphoreName(std::string_view name) {
  // Event names are case-sensitive; bytes outside [A-Za-z0-9_-] are written as %XX.
  std::string escaped;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      escaped += char(c);
    } else {
      static const char digits[] = "0123456789ABCDEF";
      escaped += '%';
      escaped += digits[c >> 4];
      escaped += digits[c & 15];
    }
  }
  if (escaped.size() > 160) escaped = "h" + hex64(fnv1a(name));
  return "/tarn." + std::to_string(::getuid()) + "." + hex64(fnv1a(machineRoot())) + "." + escaped;
}

NamedEvent::~NamedEvent() { close(); }

void NamedEvent::close() {
  if (!sem_) return;
  ::sem_close(sem_);
  if (owner_) ::sem_unlink(semName_.c_str());
  sem_ = nullptr;
  owner_ = false;
  semName_.clear();
}

bool NamedEvent::openSemaphore(std::string_view name, bool create) {
  close();
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    setLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::string semName = semaphoreName(name);
  sem_t* sem = SEM_FAILED;
  bool created = false;
  if (create) {
    sem = ::sem_open(semName.c_str(), O_CREAT | O_EXCL, 0600, 0u);
    created = sem != SEM_FAILED;
  }
  if (sem == SEM_FAILED) {
    if (create && errno != EEXIST) {
      setLastErrorFromErrno(errno);
      return false;
    }
    sem = ::sem_open(semName.c_str(), 0);
    if (sem == SEM_FAILED) {
      setLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(errno));
      return false;
    }
  }
  if (!created) {
    // Only an event of this user that nobody else may touch is used.
    struct stat st;
    if (::stat(semaphoreFile(semName).c_str(), &st) == 0 &&
        (st.st_uid != ::getuid() || (st.st_mode & 077) != 0)) {
      ::sem_close(sem);
      setLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  sem_ = sem;
  semName_ = semName;
  owner_ = create;
  if (create) drain(sem_);
  return true;
}

bool NamedEvent::create(std::string_view name) { return openSemaphore(name, true); }

bool NamedEvent::open(std::string_view name) { return openSemaphore(name, false); }

bool NamedEvent::set() {
  if (!sem_) {
    setLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Setters take turns, across threads and processes, through a lock on the semaphore's file (a
  // lock the system drops with its holder): without it, two of them could both see no signal and
  // both post. A waiter only ever takes a signal away, so it needs no turn.
  const int lockFd = ::open(semaphoreFile(semName_).c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd >= 0) {
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  int value = 0;
  bool ok = true;
  if (::sem_getvalue(sem_, &value) != 0 || value <= 0) {
    if (::sem_post(sem_) != 0) {
      setLastErrorFromErrno(errno);
      ok = false;
    }
  }
  if (lockFd >= 0) ::close(lockFd);  // closing drops the lock
  return ok;
}

bool NamedEvent::wait(uint32_t ms) {
  if (!sem_) {
    setLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  int rc;
  if (ms == INFINITE) {
    do {
      rc = ::sem_wait(sem_);
    } while (rc != 0 && errno == EINTR);
  } else {
    struct timespec deadline;
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    do {
      rc = ::sem_clockwait(sem_, CLOCK_MONOTONIC, &deadline);
    } while (rc != 0 && errno == EINTR);
  }
  if (rc != 0) {
    setLastError(errno == ETIMEDOUT ? WAIT_TIMEOUT : winErrorFromErrno(errno));
    return false;
  }
  // The signal is consumed and nothing more: a set that comes after the wake-up, even at once,
  // stays pending for the next wait, as it does on Windows.
  return true;
}

}  // namespace plat

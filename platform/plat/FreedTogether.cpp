#include "plat/FreedTogether.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace plat {

namespace {

// The process's FreedTogether, registered and looked at under the mutex (a writer that hands a
// file over keeps it from going meanwhile).
std::mutex& currentLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
FreedTogether* g_current = nullptr;
std::atomic<bool> g_any{false};

}  // namespace

FreedTogether::FreedTogether() {
  std::lock_guard<std::mutex> hold(currentLock());
  if (g_current) return;
  g_current = this;
  current_ = true;
  g_any = true;
}

FreedTogether::~FreedTogether() {
  if (current_) {
    std::lock_guard<std::mutex> hold(currentLock());
    g_current = nullptr;
    g_any = false;
  }
  drain();
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void FreedTogether::drain() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.empty() && releasing_ == 0; });
}

size_t FreedTogether::handedOver() const {
  std::lock_guard<std::mutex> hold(lock_);
  return handedOver_;
}

void FreedTogether::holdBeforeRemoval(const std::string& hostPath, int folderFd) {
  if (!g_any || hostPath.empty()) return;
  const int fd = ::openat(folderFd >= 0 ? folderFd : AT_FDCWD, hostPath.c_str(),
                          O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  std::lock_guard<std::mutex> hold(currentLock());
  if (g_current) {
    g_current->take(fd);
  } else {
    ::close(fd);
  }
}

void FreedTogether::take(int fd) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.size() < kWaitingAtMost; });
  waiting_.push_back(fd);
  ++handedOver_;
  // A thread more while the ones there are all busy.
  if (threads_.size() < kReleasesAtOnce && releasing_ + waiting_.size() > threads_.size()) {
    try {
      threads_.emplace_back([this] { release(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        // No thread to release it: it is released here, as without a FreedTogether.
        waiting_.pop_back();
        hold.unlock();
        ::close(fd);
        return;
      }
    }
  }
  hold.unlock();
  changed_.notify_all();
}

void FreedTogether::release() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    const int fd = waiting_.front();
    waiting_.pop_front();
    ++releasing_;
    hold.unlock();
    changed_.notify_all();
    // The file's last holder: its blocks are freed (and discarded) here.
    ::close(fd);
    hold.lock();
    --releasing_;
    changed_.notify_all();
  }
}

}  // namespace plat

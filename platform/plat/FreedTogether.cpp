/*
 * Puts off freeing the blocks of removed files and moves that work to threads of its own: a
 * descriptor opened before the removal keeps the file alive, and closing it later lets it go.
 * holdBeforeRemoval passes descriptors to the registered object, which gathers them into batches
 * that the release() threads close. drain() hands on the last partial batch and waits until no
 * batch is queued or being closed.
 */
#include "plat/FreedTogether.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <utility>
#include <vector>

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
  // A second object alive at the same time stays unregistered, and its destructor leaves the first
  // one's registration alone.
  if (g_current) return;
  g_current = this;
  current_ = true;
  g_any = true;
}

FreedTogether::~FreedTogether() {
  if (current_) {
    // holdBeforeRemoval keeps this lock through take(), so once it is unregistered here no further
    // descriptor comes that way while drain() runs.
    std::lock_guard<std::mutex> hold(currentLock());
    g_current = nullptr;
    g_any = false;
  }
  drain();
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void FreedTogether::drain() {
  std::unique_lock<std::mutex> hold(lock_);
  handOnGathered(hold);
  room_.wait(hold, [this] { return waiting_.empty() && releasing_ == 0; });
}

size_t FreedTogether::handedOver() const {
  std::lock_guard<std::mutex> hold(lock_);
  return handedOver_;
}

void FreedTogether::holdBeforeRemoval(const std::string& hostPath, int folderFd) {
  if (!g_any || hostPath.empty()) return;
  // O_PATH needs no read permission on the file; with O_NOFOLLOW it opens a symbolic link itself,
  // which the S_ISREG test then drops.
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
  gathered_.push_back(fd);
  ++handedOver_;
  if (gathered_.size() >= kHandedAtOnce) handOnGathered(hold);
}

void FreedTogether::handOnGathered(std::unique_lock<std::mutex>& hold) {
  if (gathered_.empty()) return;
  // Tested before the batch is added, so waitingFiles_ may pass the limit by a batch.
  room_.wait(hold, [this] { return waitingFiles_ < kWaitingAtMost; });
  // A thread more while the ones there are all busy.
  if (threads_.size() < kReleasesAtOnce && releasing_ + waiting_.size() + 1 > threads_.size()) {
    // With two threads, one releasing and nothing queued, 1 + 0 + 1 is not above 2 and the idle
    // one serves; with both releasing, 3 is, and a third starts.
    try {
      threads_.emplace_back([this] { release(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        // No thread to release them: they are released here, as without a FreedTogether.
        for (int fd : gathered_) ::close(fd);
        gathered_.clear();
        return;
      }
    }
  }
  waitingFiles_ += gathered_.size();
  waiting_.push_back(std::move(gathered_));
  gathered_.clear();
  work_.notify_one();
}

void FreedTogether::release() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    work_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    // Stopping ends a thread only once the queue is empty, so queued descriptors are still closed.
    if (waiting_.empty()) return;
    const bool wasFull = waitingFiles_ >= kWaitingAtMost;
    const std::vector<int> files = std::move(waiting_.front());
    waiting_.pop_front();
    waitingFiles_ -= files.size();
    ++releasing_;
    hold.unlock();
    if (wasFull) room_.notify_all();
    // Each file's last holder: its blocks are freed (and discarded) here.
    for (int fd : files) ::close(fd);
    hold.lock();
    --releasing_;
    if (releasing_ == 0 && waiting_.empty()) room_.notify_all();
  }
}

}  // namespace plat

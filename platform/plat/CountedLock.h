// A re-entrant lock whose levels any thread may give back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace plat {

// A re-entrant lock that counts its levels instead of tying them to a thread's stack: the thread
// that took it (its owner) may take it again; each unlock gives back one level, on whichever thread
// it runs, so a level that an object carries (taken where the object was made) goes where the
// object is destroyed. The lock is free once the count is back to 0, and a waiting thread then
// becomes its owner. An unlock of a free lock does nothing. Usable with std::lock_guard and
// std::unique_lock.
class CountedLock {
 public:
  CountedLock() = default;
  CountedLock(const CountedLock&) = delete;
  CountedLock& operator=(const CountedLock&) = delete;

  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> held(m_);
    if (levels_ != 0 && owner_ != me) {
      ++waiters_;
      freed_.wait(held, [this] { return levels_ == 0; });
      --waiters_;
    }
    owner_ = me;
    ++levels_;
  }

  void unlock() {
    std::lock_guard<std::mutex> held(m_);
    if (levels_ == 0 || --levels_ != 0) return;
    owner_ = std::thread::id();
    // Under the mutex: the thread woken may destroy the lock as soon as it has it.
    if (waiters_ != 0) freed_.notify_one();
  }

  // True when the lock was taken (always for its owner).
  bool try_lock() {
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> held(m_);
    if (levels_ != 0 && owner_ != me) return false;
    owner_ = me;
    ++levels_;
    return true;
  }

 private:
  std::mutex m_;
  std::condition_variable freed_;
  std::thread::id owner_;
  uint64_t levels_ = 0;
  uint32_t waiters_ = 0;
};

}  // namespace plat

// A re-entrant lock, the counterpart of a Windows critical section.
#pragma once

#include <mutex>

namespace plat {

// The owning thread may lock it again; it is free once every lock has been undone. Usable with
// std::lock_guard and std::unique_lock.
class RecursiveLock {
 public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  // True when the lock was taken (always for its owner).
  bool try_lock() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

}  // namespace plat

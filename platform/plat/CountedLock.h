// A re-entrant lock whose levels any thread may give back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace plat {

// Thrown by CountedLock::lock when the lock can never be had in this process: it was held by a
// thread that the process lost when it was forked.
class LockLost : public std::runtime_error {
 public:
  LockLost();
};

// A re-entrant lock that counts its levels instead of tying them to a thread's stack: the thread
// that took it (its owner) may take it again; each unlock gives back one level, on whichever thread
// it runs, so a level that an object carries (taken where the object was made) goes where the
// object is destroyed. The lock is free once the count is back to 0, and a waiting thread then
// becomes its owner. An unlock of a free lock does nothing. Usable with std::lock_guard and
// std::unique_lock.
//
// After a fork the child has only the thread that forked. A lock that another thread held at that
// moment is lost in the child: its owner is not there to give it back, so lock() throws LockLost at
// once instead of waiting for ever, try_lock() fails and unlock() does nothing. A lock that the
// forking thread held stays its own, and a free lock stays usable. (Every live lock is listed for
// that; the fork takes each one's inner mutex for the instant of the fork, never the lock itself.)
class CountedLock {
 public:
  CountedLock();
  ~CountedLock();
  CountedLock(const CountedLock&) = delete;
  CountedLock& operator=(const CountedLock&) = delete;

  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> held(m_);
    if (lost_.load(std::memory_order_relaxed)) throwLost();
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
    if (levels_ == 0 || lost_.load(std::memory_order_relaxed) || --levels_ != 0) return;
    owner_ = std::thread::id();
    // Under the mutex: the thread woken may destroy the lock as soon as it has it.
    if (waiters_ != 0) freed_.notify_one();
  }

  // True when the lock was taken (always for its owner); false when it is lost.
  bool try_lock() {
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> held(m_);
    if (lost_.load(std::memory_order_relaxed)) return false;
    if (levels_ != 0 && owner_ != me) return false;
    owner_ = me;
    ++levels_;
    return true;
  }

  // One more level of a lock that is held, for an object that the caller makes from one that
  // carries a level (a copy of it), on any thread: the caller needs no ownership, since the level
  // it stands on keeps the others out. Throws LockLost when the lock is lost, std::logic_error
  // when it is free (no level to stand on).
  void addLevel();

  // The thread ends: a lock it owns whose levels objects still carry (handed to other threads)
  // is owned by no thread from now on, so that a later thread given the same id does not take it
  // as its own; it is free again once those objects gave their levels back.
  void disown(std::thread::id ending);

  // True in a forked child when the lock was held by a thread that the child does not have.
  bool lost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  friend class CountedLockForkGuard;

  [[noreturn]] static void throwLost();

  std::mutex m_;
  std::condition_variable freed_;
  std::thread::id owner_;
  uint64_t levels_ = 0;
  uint32_t waiters_ = 0;
  std::atomic<bool> lost_{false};
  // The list of live locks that a fork goes through.
  CountedLock* previous_ = nullptr;
  CountedLock* next_ = nullptr;
};

// Every later fork of the process takes the mutex before it forks (before the locks' inner
// mutexes) and gives it back in the parent and in the child, so that the child never finds it held
// by a thread it does not have. For a mutex that is held only for a few steps at a time (it may
// take a CountedLock's inner mutex, never wait for anything) and lives until the process ends.
void holdAcrossForks(std::mutex& mutex);

}  // namespace plat

// A re-entrant lock whose levels may be kept between calls and passed from thread to thread, and
// that a forked child never waits for when a thread it does not have held it.
#pragma once

#include "plat/ForkSafeMutex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace plat {

// Thrown by CountedLock::lock when the lock can never be had in this process: it was held by a
// thread that the process lost when it was forked.
class LockLost : public std::runtime_error {
 public:
  LockLost();
};

// A re-entrant lock with two kinds of levels, each belonging to one thread:
//
// - Call levels (lock, unlock): the thread is inside, running a call. One thread at a time is
//   inside; it may lock again as often as it likes and leaves with as many unlocks. An unlock by a
//   thread that is not inside does nothing.
// - Kept levels (keep, giveBack): a thread keeps the lock between its calls, for itself (a
//   host's lock held across several calls) or for an object that it made or uses (an iterator
//   that walks what the lock guards). A kept level may be given back on any thread (where its
//   object is destroyed), and passes to another thread with passKept (an object handed over).
//
// A thread may enter (lock, try_lock, keep) when no other thread is inside and either no level is
// kept or it keeps one itself: the threads that keep levels take turns, one call at a time, and
// every other thread waits until the last kept level is given back. So a thread handed an object
// that keeps a level calls in between the calls of the thread that handed it over, never at the
// same time, and one whose objects were all handed over waits, like any other thread, until they
// are given back. Usable with std::lock_guard and std::unique_lock (call levels).
//
// After a fork the child has only the thread that forked. A lock inside which another thread was,
// or of which another thread kept a level, is lost in the child: its levels are never given back
// there, so lock() and keep() throw LockLost at once instead of waiting for ever, try_lock() fails,
// and unlock(), giveBack() and passKept() do nothing. A lock that only the forking thread held
// stays its own, and a free lock stays usable. (Every live lock is listed for that; each operation
// on a lock is a ForkActivity, so that no thread is changing a lock's state at the fork's instant,
// and a fork never waits for the lock itself: a wait for a level is paused for forks.)
class CountedLock {
 public:
  CountedLock();
  ~CountedLock();
  CountedLock(const CountedLock&) = delete;
  CountedLock& operator=(const CountedLock&) = delete;

  void lock() {
    const ForkActivity active;
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> held(m_);
    enter(held, me);
    ++insideLevels_;
  }

  void unlock() {
    const ForkActivity active;
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> held(m_);
    if (insideLevels_ == 0 || inside_ != me || lost_.load(std::memory_order_relaxed)) return;
    if (--insideLevels_ == 0) leftInside();
  }

  // True when the lock was entered (always for the thread inside); false when another thread is
  // inside, when levels are kept and none by this thread, or when the lock is lost.
  bool try_lock() {
    const ForkActivity active;
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> held(m_);
    if (lost_.load(std::memory_order_relaxed)) return false;
    if (!(insideLevels_ != 0 && inside_ == me) && !mayEnter(me)) return false;
    inside_ = me;
    ++insideLevels_;
    return true;
  }

  // One kept level for the calling thread; it waits as lock() does (not at all when the thread is
  // inside). Throws LockLost, or std::bad_alloc with nothing taken.
  void keep();
  // Gives back one kept level of that thread's, on any thread; nothing when it keeps none.
  void giveBack(std::thread::id keeper);
  // One kept level of `from`'s becomes the calling thread's, at once (an object handed over); the
  // calling thread then enters as any thread that keeps a level does. False, nothing changed, when
  // `from` keeps none (or the lock is lost). Throws std::bad_alloc with nothing changed.
  bool passKept(std::thread::id from);

  // True in a forked child when the lock was held by a thread that the child does not have.
  bool lost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  friend class CountedLockList;

  // The kept levels of each thread that keeps some; a handful of threads at most.
  using Keepers = std::vector<std::pair<std::thread::id, uint64_t>>;

  [[noreturn]] static void throwLost();

  // Whether a thread that is not inside may enter. Caller holds m_.
  bool mayEnter(std::thread::id me) const {
    return insideLevels_ == 0 && (keptLevels_ == 0 || keptBy(me) != 0);
  }
  uint64_t keptBy(std::thread::id thread) const {
    for (const auto& [keeper, levels] : keepers_)
      if (keeper == thread) return levels;
    return 0;
  }
  // Waits until the calling thread may enter and makes it the thread inside (no level added).
  // Caller holds m_ through `held`, inside a ForkActivity, which is paused while it waits: forks do
  // not wait for the level. Woken, it touches nothing but the count of waiters (which a child
  // starts afresh) before its activity goes on, with m_ given up meanwhile.
  void enter(std::unique_lock<std::mutex>& held, std::thread::id me) {
    if (lost_.load(std::memory_order_relaxed)) throwLost();
    if (insideLevels_ != 0 && inside_ == me) return;
    while (!mayEnter(me)) {
      ++waiters_;
      ForkActivity::pause();
      freed_.wait(held);
      --waiters_;
      held.unlock();
      ForkActivity::resume();
      held.lock();
      if (lost_.load(std::memory_order_relaxed)) throwLost();
    }
    inside_ = me;
  }
  // The last call level went. Caller holds m_.
  void leftInside() {
    inside_ = std::thread::id();
    // Under the mutex: the thread woken may destroy the lock as soon as it has it. Every waiter is
    // woken: they wait for different things (the thread inside to leave, the kept levels to go).
    if (waiters_ != 0) freed_.notify_all();
  }
  // The slot of the thread among the keepers, made with no level when missing (may throw).
  uint64_t& keeperSlot(std::thread::id thread);
  // Takes one kept level from the thread's slot, dropping the slot when it is empty. Caller holds
  // m_; false when the thread keeps none.
  bool dropKept(std::thread::id thread);

  std::mutex m_;
  std::condition_variable freed_;
  std::thread::id inside_;  // the thread inside while insideLevels_ != 0
  uint64_t insideLevels_ = 0;
  Keepers keepers_;
  uint64_t keptLevels_ = 0;  // the sum of the keepers' levels
  uint32_t waiters_ = 0;
  std::atomic<bool> lost_{false};
  // The list of live locks that a fork goes through.
  CountedLock* previous_ = nullptr;
  CountedLock* next_ = nullptr;
};

}  // namespace plat

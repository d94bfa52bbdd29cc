// A re-entrant lock embedded in its owner, the counterpart of a Windows critical section. The
// owning thread may enter it again; it is free once every enter has been undone.
#pragma once

#include "plat/Lock.h"

namespace TUtils {

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  // Prepares the lock with a spin count of 2000 (enter spins that many attempts before blocking).
  void init();
  // Prepares the lock without spinning.
  void initPlain();
  // Up to 1500 non-blocking attempts, then up to 1500 more each followed by a yield of the thread,
  // then a blocking enter.
  void lock();
  // Plain enter: the spin count's attempts, then blocking.
  void enter();
  // One non-blocking attempt; true when entered.
  bool tryLock();
  void unlock();
  // Ends the use of the lock (it must be free).
  void destroy();

  // For std::lock_guard and std::unique_lock.
  bool try_lock() { return tryLock(); }

  int spinCount() const { return spinCount_; }

 private:
  plat::RecursiveLock lock_;
  int spinCount_ = 0;
};

// Number of attempts of each phase of CriticalSection::lock, and the spin count of init.
const int kLockTryAttempts = 1500;
const int kLockYieldAttempts = 1500;
const int kCriticalSectionSpinCount = 2000;

}  // namespace TUtils

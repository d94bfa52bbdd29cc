/*
 * Wraps a re-entrant lock with a bounded run of non-blocking attempts before the blocking call, so
 * a short wait may end without blocking. The spin count set by init affects enter alone; lock uses
 * its own fixed attempts.
 */
#include "tutils/CriticalSection.h"

#include <thread>

namespace TUtils {

void CriticalSection::init() { spinCount_ = kCriticalSectionSpinCount; }

void CriticalSection::initPlain() { spinCount_ = 0; }

void CriticalSection::lock() {
  for (int i = 0; i < kLockTryAttempts; ++i)
    if (lock_.try_lock()) return;
  for (int i = 0; i < kLockYieldAttempts; ++i) {
    if (lock_.try_lock()) return;
    std::this_thread::yield();
  }
  lock_.lock();
}

void CriticalSection::enter() {
  for (int i = 0; i < spinCount_; ++i)
    if (lock_.try_lock()) return;
  lock_.lock();
}

bool CriticalSection::tryLock() { return lock_.try_lock(); }

void CriticalSection::unlock() { lock_.unlock(); }

void CriticalSection::destroy() { spinCount_ = 0; }

}  // namespace TUtils

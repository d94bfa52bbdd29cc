// The re-entrant lock of a scene container and the guard that every locked operation holds.
#pragma once

#include "plat/CountedLock.h"

namespace TarnCef {

// One re-entrant critical section: the thread inside may enter it again and leaves it as often as
// it entered. Besides, a thread may keep levels between its calls (a host's TarnCef_sceneLock, an
// iterator of the C interface), which keep the threads without one out; a handle's level goes with
// the handle to the thread that uses it and is given back by whichever thread deletes the handle.
using CriticalSection = plat::CountedLock;

// Holds a critical section from construction until `unlock` or destruction, whichever comes first.
// An operation that must leave its lock before it fires an event calls `unlock` early; the
// destructor then leaves nothing a second time.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& section) : section_(&section) { section_->lock(); }
  ~CriticalSectionLock() { unlock(); }

  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

  // Leaves the section once; later calls do nothing.
  void unlock() {
    if (!released_) {
      released_ = true;
      section_->unlock();
    }
  }

  bool released() const { return released_; }

 private:
  CriticalSection* section_;
  bool released_ = false;
};

}  // namespace TarnCef

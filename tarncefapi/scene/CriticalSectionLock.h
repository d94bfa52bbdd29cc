// The re-entrant lock of a scene container and the guard that every locked operation holds.
#pragma once

#include "plat/CountedLock.h"

namespace TarnCef {

// One re-entrant critical section: the thread that holds it may enter it again and leaves it as
// often as it entered. Its levels are counted, not tied to a thread: a level that a handle of the
// C interface carries (an iterator's) is given back by whichever thread deletes the handle.
using CriticalSection = plat::CountedLock;

// Holds a critical section from construction until `unlock` or destruction, whichever comes first.
// An operation that must leave its lock before it fires an event calls `unlock` early; the
// destructor then leaves nothing a second time.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& section) : section_(&section) { section_->lock(); }

  // Takes one more level of a section that a level the caller stands on holds, on any thread
  // (CountedLock::addLevel).
  struct BesideHeld {};
  CriticalSectionLock(CriticalSection& section, BesideHeld) : section_(&section) {
    section_->addLevel();
  }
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

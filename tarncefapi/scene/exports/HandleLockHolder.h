// The lock that an iterator of the C interface keeps on its scene from its creation to its
// deletion, and the entry into that lock for each call on the iterator.
//
// The iterator keeps a level of the scene's lock (CountedLock::keep) for the thread that made it:
// threads that keep no level of that lock wait until it is given back, the iterator's thread calls
// every scene export meanwhile, and the walk goes on across its own changes. A host may hand the
// iterator to another thread: the first call that thread makes on it takes the level over
// (CountedLock::passKept), so that thread may read the plugins it dereferences and call the
// scene's other exports, while the thread that handed it over, keeping no other level, waits like
// any other. Each call on the iterator enters the lock (HoldUse): the threads that keep levels take
// turns, one call at a time, never racing. The level is given back by whichever thread deletes the
// iterator.
//
// A host may also break the rules: a thread may end with iterators it never deleted, which would
// leave the scene locked for every other thread for good. A thread that ends therefore gives back
// the levels of the iterators it was the last to use; those iterators then stand past their end
// (their container is gone) and only their deletion is left. A hold that another thread used since
// stays with that thread: it may still be walking.
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/PluginContainer.h"

#include <atomic>
#include <optional>

namespace TarnCef {

class ThreadPresence;

class HandleLockHolder {
 public:
  // Keeps a level of the container's lock for this thread: it waits as a scene call does, and not
  // at all when this thread is inside the lock (as when it copies an iterator it entered through).
  // Throws plat::LockLost when the lock is lost, std::bad_alloc with nothing kept.
  explicit HandleLockHolder(PluginContainer& container);

  ~HandleLockHolder() { release(); }

  HandleLockHolder(const HandleLockHolder&) = delete;
  HandleLockHolder& operator=(const HandleLockHolder&) = delete;

  // Gives the iterator's level of the lock back, on any thread; a second call does nothing.
  void release();

  // The container whose lock is kept, or null once released (also by its last user's end, or in a
  // forked child that lost the lock).
  PluginContainer* container() const {
    return released_ || ended_.load(std::memory_order_acquire) ||
                   container_->criticalSection().lost()
               ? nullptr
               : container_.get();
  }

  // Whether the iterator stands past its end for good: its level was given back (container()) or
  // the host deleted the scene, which another thread may do at any time. A call that entered the
  // lock before the deletion finishes as it began (container() stays).
  bool givenBack() const { return !container() || container_->deletedFromProcess(); }

  // The container the hold was made for, whether or not its level is still kept.
  const PluginContainer* madeFor() const { return container_.get(); }

  // The guard of the entered lock, for the accessors that want it as proof; only within a HoldUse
  // of this hold.
  const CriticalSectionLock& guard() const { return *entered_; }

 private:
  friend class HoldUse;
  friend class ThreadPresence;

  ContainerRef container_;
  // The thread the level is kept for, the one that used the hold last (the one whose end gives it
  // back); changed by that thread only, under the holds' mutex.
  std::atomic<const ThreadPresence*> user_{nullptr};
  std::atomic<bool> ended_{false};  // given back as its last user's thread ended
  bool released_ = false;
  // The outermost entry of the call under way on the hold.
  const CriticalSectionLock* entered_ = nullptr;
};

// One call on an iterator: notes the calling thread as the hold's user (taking its level over when
// the iterator was handed to this thread) and enters the scene's lock, waiting while another thread
// is inside; leaves it when destroyed. Several uses of one hold may nest on the calling thread.
class HoldUse {
 public:
  explicit HoldUse(HandleLockHolder& holder) noexcept;
  ~HoldUse();

  HoldUse(const HoldUse&) = delete;
  HoldUse& operator=(const HoldUse&) = delete;

  // The container, entered; null when the hold's level was given back (deleted, its last user
  // ended, a forked child lost the lock), the host had deleted the scene or the entry failed.
  PluginContainer* container() const { return entered_ ? holder_.container() : nullptr; }
  explicit operator bool() const { return container() != nullptr; }

 private:
  HandleLockHolder& holder_;
  std::optional<CriticalSectionLock> entered_;
};

}  // namespace TarnCef

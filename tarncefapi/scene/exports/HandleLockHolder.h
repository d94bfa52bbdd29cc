// The lock that an iterator of the C interface holds on its scene from its creation to its
// deletion.
//
// The scene's lock is re-entrant for the thread that took it (the iterator's maker), and counts
// its levels: the iterator's level is given back by whichever thread deletes the iterator, so a
// host may hand an iterator to another thread, which walks it, deletes it and then works on the
// scene. A host may also break the rules: a thread may end with iterators it never deleted, which
// would leave the scene locked for every other thread for good. Every call on an iterator therefore
// notes its thread as the hold's user, and a thread that ends gives back the holds it was the last
// to use; those iterators then stand past their end (their container is gone) and only their
// deletion is left. A hold that another thread used since stays with that thread: it may still be
// walking. A lock whose owner ended while such holds keep it is owned by no thread from then on, so
// that a new thread given the ended one's id cannot take it as its own.
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/PluginContainer.h"

#include <atomic>
#include <optional>

namespace TarnCef {

class ThreadPresence;

class HandleLockHolder {
 public:
  // Takes a level of the container's lock on this thread (it waits for the lock).
  explicit HandleLockHolder(PluginContainer& container);

  // Takes a level beside the one that a hold in use holds (for a copy of its iterator), on any
  // thread; `held` must have a container.
  struct BesideHeld {};
  HandleLockHolder(BesideHeld, const HandleLockHolder& held);

  ~HandleLockHolder() { release(); }

  HandleLockHolder(const HandleLockHolder&) = delete;
  HandleLockHolder& operator=(const HandleLockHolder&) = delete;

  // Gives the iterator's level of the lock back, on any thread; a second call does nothing.
  void release();

  // Notes the calling thread as the hold's user (the one whose end gives it back), and returns its
  // container: null once given back. Every call on the iterator starts with it.
  PluginContainer* use();

  // The container whose lock is held, or null once released (also by its last user's end, or in a
  // forked child that lost the lock).
  PluginContainer* container() const {
    return released_ || ended_.load(std::memory_order_acquire) ||
                   container_->criticalSection().lost()
               ? nullptr
               : container_.get();
  }

  // The guard of the held lock, for the accessors that want it as proof; only while held.
  const CriticalSectionLock& guard() const { return *guard_; }

 private:
  friend class ThreadPresence;

  void enlist(const ThreadPresence* user);

  ContainerRef container_;
  std::optional<CriticalSectionLock> guard_;
  // The thread that used the hold last; changed by that thread only, read by others under the
  // holds' mutex.
  std::atomic<const ThreadPresence*> user_{nullptr};
  std::atomic<bool> ended_{false};  // given back as its last user's thread ended
  bool released_ = false;
};

}  // namespace TarnCef

// The lock that an iterator of the C interface holds on its scene from its creation to its
// deletion.
//
// The scene's lock is re-entrant for the thread that took it (the iterator's maker), and counts
// its levels: the iterator's level is given back by whichever thread deletes the iterator, so a
// host may hand an iterator to another thread, which deletes it and then works on the scene. A host
// may also break the rules: its thread may end with iterators it never deleted, which would leave
// the scene locked for every other thread for good. Each thread therefore keeps the locks its
// iterators hold, and gives back those still held when it ends; the iterators then stand past
// their end (their container is gone) and only their deletion is left.
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/PluginContainer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TarnCef {

class ThreadHandleLocks;

class HandleLockHolder {
 public:
  explicit HandleLockHolder(PluginContainer& container);
  ~HandleLockHolder() { release(); }

  HandleLockHolder(const HandleLockHolder&) = delete;
  HandleLockHolder& operator=(const HandleLockHolder&) = delete;

  // Gives the iterator's level of the lock back, on any thread; a second call does nothing.
  void release();

  // The container whose lock is held, or null once released (also by the maker's end).
  PluginContainer* container() const {
    return released_ || ended_->load(std::memory_order_acquire) ? nullptr : container_.get();
  }

  // The guard of the held lock, for the accessors that want it as proof; only while held.
  const CriticalSectionLock& guard() const { return *guard_; }

 private:
  ContainerRef container_;
  const CriticalSectionLock* guard_ = nullptr;  // owned by the maker thread's ThreadHandleLocks
  ThreadHandleLocks* maker_ = nullptr;          // valid while *ended_ is false
  uint64_t id_ = 0;
  std::shared_ptr<std::atomic<bool>> ended_;  // set when the maker's thread gave the lock back
  bool released_ = false;
};

}  // namespace TarnCef

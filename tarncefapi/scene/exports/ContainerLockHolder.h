// The lock that an export holds on its scene across several operations of one call.
#pragma once

#include "scene/CriticalSectionLock.h"
#include "scene/PluginContainer.h"

#include <optional>

namespace TarnCef {

// Enters the container's lock once when made and leaves it once on `release` (or destruction,
// whichever comes first); a second release does nothing. It also keeps a counted reference to the
// container until it is released, so that leaving the lock never touches a destroyed container
// even when the scene was deleted from the scene manager meanwhile.
//
// The lock is re-entrant and owned by the thread that made the holder: the holder is released on
// that thread.
class ContainerLockHolder {
 public:
  explicit ContainerLockHolder(PluginContainer& container) : container_(&container) {
    guard_.emplace(container.criticalSection());
  }
  ~ContainerLockHolder() { release(); }

  ContainerLockHolder(const ContainerLockHolder&) = delete;
  ContainerLockHolder& operator=(const ContainerLockHolder&) = delete;

  void release() {
    if (!guard_) return;
    guard_.reset();
    container_.reset();
  }

  // The container whose lock is held, or null once released.
  PluginContainer* container() const { return container_.get(); }

  // The guard of the held lock, for the accessors that want it as proof; only while held.
  const CriticalSectionLock& guard() const { return *guard_; }

 private:
  ContainerRef container_;
  std::optional<CriticalSectionLock> guard_;
};

}  // namespace TarnCef

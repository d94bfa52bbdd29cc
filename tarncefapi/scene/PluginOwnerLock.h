// Holds the lock of the container that owns a record while one record operation runs.
#pragma once

#include "scene/Plugin.h"
#include "scene/PluginContainer.h"

namespace TarnCef {

// Enters the owner's lock and checks that the record still belongs to it (a record leaves its
// container only under the container's lock); a record without an owner is used without a lock.
// The caller keeps the owner alive (a counted scene reference, or the scene manager's).
class PluginOwnerLock {
 public:
  explicit PluginOwnerLock(const Plugin& plugin) {
    for (;;) {
      PluginContainer* owner = plugin.owner();
      if (!owner) return;
      owner->lock();
      if (plugin.owner() == owner) {
        held_ = owner;
        return;
      }
      owner->unlock();
    }
  }
  ~PluginOwnerLock() {
    if (held_) held_->unlock();
  }

  PluginOwnerLock(const PluginOwnerLock&) = delete;
  PluginOwnerLock& operator=(const PluginOwnerLock&) = delete;

  // The container whose lock is held, or null.
  PluginContainer* container() const { return held_; }

 private:
  PluginContainer* held_ = nullptr;
};

}  // namespace TarnCef

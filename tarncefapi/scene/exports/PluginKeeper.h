// The plugin pointer a host hands to an export, checked and kept for the export's duration: it is
// looked up among the live plugin records and held by a counted reference taken in the same step,
// so a plugin the host kept after it left its scene (and was destroyed), or a pointer that never
// was a plugin, gives the export's failure value as null does, and a plugin that another thread
// deletes meanwhile stays whole until the export returns. The scene that owns it is kept in the
// same step, so that the export may enter its lock also while another thread deletes the scene; a
// plugin of a deleted scene (also one that a lock or an iterator still keeps in memory) is
// refused.
#pragma once

#include "TarnCef.h"
#include "scene/LivePlugins.h"
#include "scene/PluginContainer.h"

namespace TarnCef {

class PluginKeeper {
 public:
  explicit PluginKeeper(const TarnCefPlugin* hostPointer) noexcept
      : plugin_(acquireLivePlugin(hostPointer, owner_)) {
    if (owner_ && owner_->deletedFromProcess()) {
      plugin_.reset();
      owner_.reset();
    }
  }

  // False when the pointer names no live plugin record.
  explicit operator bool() const { return static_cast<bool>(plugin_); }

 private:
  // Made before the plugin's reference and given back after it.
  ContainerRef owner_;
  PluginRef plugin_;
};

}  // namespace TarnCef

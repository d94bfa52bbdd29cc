// Placeholder until the upgrade rules land: every plugin is taken as already current.
#include "scene/upgrade/UpgradeLegacyPlugin.h"

namespace TarnCef {

bool upgradeLegacyPlugin(PluginContainer* container, Plugin* plugin, int /*version*/) {
  return container != nullptr && plugin != nullptr;
}

}  // namespace TarnCef

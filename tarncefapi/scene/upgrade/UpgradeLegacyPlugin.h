// The upgrade of plugins read from files written under an older parameter layout.
#pragma once

namespace TarnCef {

class Plugin;
class PluginContainer;

// Brings a plugin read from a file of the given layout version up to the current layout, in place
// (it may also take the plugin out of the container). False for a null container or record, or
// when a rule fails.
bool upgradeLegacyPlugin(PluginContainer* container, Plugin* plugin, int version);

}  // namespace TarnCef

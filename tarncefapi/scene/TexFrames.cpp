// Placeholder until the texture-frame refresh lands: it only answers whether the plugin exists; no
// frame plugin is built yet.
#include "scene/TexFrames.h"

#include "scene/PluginContainer.h"

namespace TarnCef {

bool refreshTexFrames(PluginContainer& container, const std::string& pluginName)
{
    return container.hasPlugin(pluginName);
}

}  // namespace TarnCef

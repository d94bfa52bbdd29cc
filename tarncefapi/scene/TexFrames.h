// Texture frames: the child texture plugins behind parameters that the UI edits as a colour or
// number with an optional texture.
#pragma once

#include <string>

namespace TarnCef {

class PluginContainer;

// Re-synchronises the frame parameters of the plugin under the container's lock; false when the
// container has no plugin of that name.
bool refreshTexFrames(PluginContainer& container, const std::string& pluginName);

}  // namespace TarnCef

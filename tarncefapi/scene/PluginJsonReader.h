// Reading plugin JSON into a container.
#pragma once

#include <string>

namespace TarnCef {

class PluginContainer;

// Reads one plugin JSON object or an array of them into the container (create mode: new plugins
// with unique top-level names; update mode: existing plugins updated, missing ones created only when
// asked). The out text receives the main plugin's name, or the error message on failure.
bool parsePluginJson(const std::string& text, bool createWhenMissing, bool noExport, PluginContainer& container,
                     std::string& outMainName, bool updateMode);

}  // namespace TarnCef

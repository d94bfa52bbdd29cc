// Reading and writing the tnmat and tnopt XML files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TarnCef {

class Plugin;
class PluginContainer;

// Reads a tnmat/tnopt XML text (or file) into the container, in create or update mode, under the
// container's lock; the out text receives the main plugin read.
bool loadAssetXmlText(const std::string& xml, PluginContainer& container, std::string& outMainName,
                      bool notify, bool updateMode);
bool loadAssetXmlFile(const std::string& path, PluginContainer& container, std::string& outMainName,
                      bool notify, bool updateMode);

// Writes the plugins, each preceded by its dependencies, as one file of the kind ("tnmat" or
// "tnopt"); with a maps prefix, file values are written as the prefix, "/" and the file name.
bool saveAssetXml(PluginContainer& container, const std::vector<Plugin*>& plugins,
                  const std::string& path, const std::string& kind,
                  const std::optional<std::string>& preview,
                  const std::optional<std::string>& mapsPrefix);

}  // namespace TarnCef

// Placeholder until the tnmat/tnopt reader and writer land: every read and write fails.
#include "scene/AssetXml.h"

#include "scene/DebugOutput.h"

namespace TarnCef {

bool loadAssetXmlText(const std::string& /*xml*/, PluginContainer& /*container*/,
                      std::string& /*outMainName*/, bool /*notify*/, bool /*updateMode*/) {
  debugOutput("tnmat/tnopt reading is not available");
  return false;
}

bool loadAssetXmlFile(const std::string& path, PluginContainer& /*container*/,
                      std::string& /*outMainName*/, bool /*notify*/, bool /*updateMode*/) {
  debugOutput("tnmat/tnopt reading is not available: " + path);
  return false;
}

bool saveAssetXml(PluginContainer& /*container*/, const std::vector<Plugin*>& /*plugins*/,
                  const std::string& path, const std::string& /*kind*/,
                  const std::optional<std::string>& /*preview*/,
                  const std::optional<std::string>& /*mapsPrefix*/) {
  debugOutput("tnmat/tnopt writing is not available: " + path);
  return false;
}

}  // namespace TarnCef

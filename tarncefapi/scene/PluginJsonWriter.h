// Writing plugins as compact plugin JSON: one plugin as an object, a list of plugins as an object
// keyed by name, and a plugin with everything it references.
//
// A plugin object is {"name":..,"class":..,"type":..,"version":<metadata version>,"params":{..},
// "userData":{..}} with no white space; map entries in byte-wise key order, every value a JSON
// string.
#pragma once

#include "JsonEscape.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class Plugin;
class PluginContainer;

// The text escaped as the inside of a JSON string, byte by byte: \b \t \n \f \r \" \\, other bytes
// below 32 as \u00xx (lower-case hexadecimal); every other byte, UTF-8 included, unchanged.
std::string jsonEscape(std::string_view text);

// "{" then "<name>":<plugin object> for each plugin in list order, joined by ",", then "}". The
// names are written as they are (a container's names never need escaping).
void pluginsToJsonObject(const std::vector<Plugin*>& plugins, std::string& out);

// Under the container's lock: for the named plugin and everything it references, the map's entry
// under each plugin's name becomes its plugin object (other entries are kept). A missing plugin
// leaves the map alone.
void getPluginFullJson(PluginContainer& container, const std::string& pluginName,
                       std::map<std::string, std::string>& map);

// The objects of getPluginFullJson as a JSON array in descending name order; false, out untouched,
// for a missing plugin.
bool getPluginFullJsonString(PluginContainer& container, const std::string& pluginName,
                             std::string& out);

}  // namespace TarnCef

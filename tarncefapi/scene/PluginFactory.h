// Creating plugins of a class with the defaults of the plugin metadata.
#pragma once

#include <string>

namespace TarnCef {

class PluginContainer;

// Creates a plugin of the class under a free name made from the wanted name, every metadata key set
// to its default, with the standard children of the classes that have them unless suppressed. The
// out name receives the name used. False when the metadata has no such class.
bool createPluginOfClass(const std::string& className, const std::string& wantedName, bool noExport,
                         PluginContainer& container, std::string& outName, bool withoutChildren);

// The JSON prototype {"class", "type", "params", "userData"} of a class; false when the metadata has
// no such class.
bool buildPluginPrototype(const std::string& className, std::string& out);

}  // namespace TarnCef

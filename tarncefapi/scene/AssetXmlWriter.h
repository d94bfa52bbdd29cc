// Writing tnmat and tnopt files (the format the reader of AssetXmlReader.h reads).
//
// Every plugin is written as one "Asset" after the assets of everything it depends on (dependencies
// in name order, each plugin once); values become elements by their metadata type, with numbers
// written again in six significant digits. The document is printed by rapidxml's printer with its
// default flags (one element per line, tab indentation) to a text-mode file, so lines end in CR LF.
// The new file is written beside the old one and then takes its place, so a save that fails leaves
// the old file as it was.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TarnCef {

class Plugin;
class PluginContainer;

// Resolved file path -> the name its copy has in the maps folder, for copies that could not keep
// their own file name.
using MapsCopyNames = std::map<std::string, std::string>;

// Writes the plugins (with their dependencies) as a file of the kind ("tnmat" or "tnopt"), under
// the container's lock. The preview text goes into the asset of the last plugin of the list. With
// a maps folder, the value of a "FileBrowserHandler" parameter whose file the container's findFile
// (depth 1) resolves is written as the maps folder, "/" and the copy's file name (its own name
// unless the copy names say otherwise). False when the file cannot be written; parameters without
// metadata are left out and values without enough numbers leave an empty element, neither of which
// fails the save. User data without metadata is written as its text under the type "string", so
// that it reads back as it was.
bool saveAssetXml(PluginContainer& container, const std::vector<Plugin*>& plugins,
                  const std::string& path, const std::string& kind,
                  const std::optional<std::string>& preview,
                  const std::optional<std::string>& mapsFolder,
                  const MapsCopyNames* copyNames = nullptr);

// The layout name of a plugin class ("deftnmat" for MtlZEMKOR, ...); empty for a class without one.
const std::string& layoutName(const std::string& className);

// The number texts of a value: the pieces between "(", ")" and "," that read as numbers, each
// written again by default stream formatting (six significant digits): Vector(0.1234567, 2, 3)
// gives 0.123457, 2 and 3.
std::vector<std::string> splitNumberTexts(const std::string& value);

}  // namespace TarnCef

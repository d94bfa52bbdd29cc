// The stand-in SDK's scene files (".tnscene"), a line format of our own used for preview swatches:
//
//   # a comment
//   plugin <class> <name>
//   <property> = <value text>
//
// Each "plugin" line starts a plugin; the property lines after it give its values in the text form
// the renderer reads for the property's type ("0.5", "Color(1, 0, 0)", a plugin name, "List(...)").
// Blank lines and lines starting with '#' are skipped; white space around names and values is
// dropped.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarnsdk {

struct SceneFile {
  struct Plugin {
    std::string className;
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };
  std::vector<Plugin> plugins;
};

// False when the file cannot be read, a line is neither of the forms, or a property line comes
// before the first plugin.
bool readSceneFile(const std::string& path, SceneFile& out);

}  // namespace tarnsdk

// The stand-in SDK's scene files (".tnscene"), a line format of our own used for preview swatches:
//
//   # a comment
//   plugin <class> <name>
//   <property> = <value text>
//
// Each "plugin" line starts a plugin; the property lines after it give its values in the text form
// the renderer reads for the property's type ("0.5", "Color(1, 0, 0)", a plugin name, "List(...)").
// Blank lines and lines starting with '#' are skipped; white space around names and values is
// dropped. A file may hold up to kMaxSceneFileBytes (a scene of a large model exported with its
// meshes as texts runs to tens of MiB; the renderer takes what memory allows).
#pragma once

#include <cstdint>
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

constexpr uint64_t kMaxSceneFileBytes = uint64_t(512) << 20;

// False when the file cannot be read, is larger than kMaxSceneFileBytes, a line is neither of the
// forms, or a property line comes before the first plugin; error then says which, with the path
// (and the size and the limit, or the line number). `out` is left as it was.
bool readSceneFile(const std::string& path, SceneFile& out, std::string& error);

}  // namespace tarnsdk

// Reading tnmat and tnopt files: a list of assets, each one plugin with its class, the metadata
// version it was written with, and its parameters and user data.
//
// A load parses the text (rapidxml, default flags), reads every asset into a private helper scene
// of its own (so loads on several threads never share one), translates older parameter layouts,
// and only when every asset was read moves the plugins into the target in one step (the helper-
// scene merge), all under the target's lock. "pluginUpdated" is then fired for every plugin merged,
// after the lock is left. A failed load leaves the target as it was.
//
// A file whose first non-blank character is not "<" is a legacy binary material: the outside
// converter (TNmatConverter.h) turns it into XML first.
//
// Values of file parameters ("FileBrowserHandler") are stored as full paths. A relative one is
// taken from the folder of the file read (for a text, from the current folder): the process's
// current folder is never changed.
#pragma once

#include "scene/Plugin.h"

#include <string>
#include <vector>

namespace TarnCef {

class PluginContainer;

// How one load runs.
struct AssetLoadOptions {
  bool notify = false;      // fire "pluginUpdated" for the plugins merged
  bool updateMode = false;  // update plugins of the same names instead of making names unique
  // The full folder (Windows form) that relative file values are resolved against; empty: the
  // current folder.
  std::string baseFolder;
  // Types whose plugins the load deletes from the target (as deleteByType, events included) once
  // the text was read, right before the merge; a load that fails deletes nothing.
  std::vector<std::string> replacedTypes;
  // False when the caller drops the main name: the load then does not work it out.
  bool wantsMainName = true;
  // When given, receives the main plugin's record, found in the same hold of the target's lock as
  // the merge (before any event fires): what another thread or a handler does after that cannot
  // make a load that succeeded lose its main plugin unseen.
  PluginRef* mainRecord = nullptr;
};

// Loads an XML text into the target; the main name receives the main plugin's name (or, when an
// asset's version is too new, the text that says so). False for a text that does not parse (the
// parser's message goes to the debugger output), holds no element or no asset, or has an asset
// that cannot be read. A load that replaces types (a settings file) also reads a "tnopt" element
// without assets, as saved from a scene without settings: the types' plugins are replaced by
// none.
bool loadAssetXml(std::string text, PluginContainer& target, std::string& mainName,
                  const AssetLoadOptions& options);

// The same for a text that ends at its first NUL, in create or update mode (the main record as in
// AssetLoadOptions).
bool loadAssetXmlText(const std::string& xml, PluginContainer& target, std::string& mainName,
                      bool notify, bool updateMode, PluginRef* mainRecord = nullptr);

// Loads a file: XML, or a legacy material through the converter. False when it cannot be read.
// The options' base folder is the file's own folder.
bool loadAssetFile(const std::string& path, PluginContainer& target, std::string& mainName,
                   AssetLoadOptions options);
bool loadAssetFile(const std::string& path, PluginContainer& target, std::string& mainName,
                   bool notify, bool updateMode, PluginRef* mainRecord = nullptr);

// The same under the name the scene's file operations use.
inline bool loadAssetXmlFile(const std::string& path, PluginContainer& target,
                             std::string& mainName, bool notify, bool updateMode) {
  return loadAssetFile(path, target, mainName, notify, updateMode);
}

// Loads a legacy binary material file: its bytes are converted to XML, which is then loaded. False
// without the converter, for a file that cannot be read, or a conversion of no size.
bool loadLegacyMaterialFile(const std::string& path, PluginContainer& target, std::string& mainName,
                            const AssetLoadOptions& options);

// The name of the private helper scene a load reads into.
extern const char* const kAssetHelperSceneName;

// How deep the elements of a text may nest; deeper texts are refused before they are parsed (the
// parser descends once per level).
constexpr int kMaxAssetXmlDepth = 256;

}  // namespace TarnCef

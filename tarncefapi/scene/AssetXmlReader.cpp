// The walk of a load:
//
//   loadAssetFile ── XML text ──────────────┐
//        └── legacy bytes ── converter ──── loadAssetXml: lock the target, parse, readAssets into
//                                           a private helper scene, then (all assets read) delete
//                                           the replaced types and merge; unlock; fire events
//
// readAssets finds the assets: below the first "Assets" element (and each "Assets" that follows
// it), or anywhere below the document when there is none; readAsset makes one plugin from one
// "Asset" and reads its parameters; translateLegacyAsset brings older layouts up to date.
#include "scene/AssetXmlReader.h"

#include "scene/AssetValueText.h"
#include "scene/DebugOutput.h"
#include "scene/FileHelpers.h"
#include "scene/FullPathName.h"
#include "scene/HelperScene.h"
#include "scene/LegacyAssetTranslation.h"
#include "scene/ModuleFolder.h"
#include "scene/ParamValidation.h"
#include "scene/PluginFactory.h"
#include "scene/PluginMeta.h"
#include "scene/TNmatConverter.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"
#include "scene/XmlSearch.h"

#include "plat/Paths.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

namespace TarnCef {

const char* const kAssetHelperSceneName = "__unlikely_prefix__tnmatParseHelperScene";

namespace {

// The element whose children are the assets, when a text has one.
constexpr std::string_view kAssetsElement = "Assets";
// The root element of a settings file.
constexpr std::string_view kSettingsElement = "tnopt";

struct ReadContext {
  Scene& helper;
  std::string& mainName;
  const std::string& baseFolder;
  int metaVersion;  // the newest version of the plugin metadata an asset may have
};

std::string attributeText(const rapidxml::xml_attribute<char>* attribute) {
  return std::string(attribute->value(), attribute->value_size());
}

std::string currentFolder() { return plat::toWindowsPath(currentDirectory()); }

// The folder of a file named by the caller: a path with its own root needs no current folder.
std::string folderOfFile(const std::string& path) {
  return directoryOfPath(fullPathName(path, hasOwnRoot(path) ? std::string() : currentFolder()));
}

// Stores one parameter of the file in the plugin, a record of the helper scene whose lock is
// held; false when it is skipped or refused. The value is checked once, against the metadata
// looked up for it, as the helper's setParam and setUserData would check it.
bool readParameter(const XmlNode* parameter, Plugin& plugin, const PluginMeta::ClassKeys* keys,
                   const CriticalSectionLock& held, const ReadContext& context) {
  ParameterValue read;
  if (!readParameterValue(parameter, read)) return false;
  bool isUserData = read.isUserData;
  const ParamInfo* meta = PluginMeta::lookupParamInfo(keys, read.name);
  if (meta) {
    isUserData = meta->isUserData;
    if (std::string_view(meta->handler) == "FileBrowserHandler")
      read.text = fullPathName(read.text, context.baseFolder);
  }
  // Keys the metadata does not list are refused as parameters and accepted as user data.
  if (!validateParamValue(meta, read.text, isUserData)) return false;
  TextMap& map = isUserData ? plugin.userData(held) : plugin.params(held);
  map[read.name] = std::move(read.text);
  return true;
}

bool readAsset(const XmlNode* asset, const ReadContext& context) {
  const XmlNode* tarnplugin = firstElementBelow(asset, "tarnplugin");
  const auto* url = findAttribute(asset, "url");
  if (!tarnplugin || !url) return false;
  const auto* classAttribute = findAttribute(tarnplugin, "name");
  if (!classAttribute) return false;
  std::string name = attributeText(url);
  std::string className = attributeText(classAttribute);
  if (std::string_view(className) == "SettingsRenderChannels") {
    className = "SettingsTFBChannels";
    name = "/SettingsTFBChannels";
  } else if (std::string_view(className) == "TexFresnel" &&
             findParameterElement(tarnplugin, "invert", false)) {
    className = "TexFresnelZEMKOR";
  }

  int version = 0;
  if (const auto* versionAttribute = findAttribute(tarnplugin, "version"))
    textToInt(attributeText(versionAttribute), version);
  const int metaVersion = context.metaVersion;
  if (version > metaVersion) {
    context.mainName = "Invalid JSON version \"" + std::to_string(version) +
                       "\" -- expected to be no higher than " + std::to_string(metaVersion);
    debugOutput(context.mainName);
    return false;
  }

  // Within one text the first asset of a name wins. Most plugins are made under the name read in
  // one step; the general way covers the names and classes that step leaves out.
  bool nameTaken = false;
  PluginRef plugin(createNamedPluginWithDefaults(className, name, context.helper, nameTaken));
  if (nameTaken) return true;
  std::string created;
  if (plugin) {
    created = std::move(name);
  } else {
    if (context.helper.hasPlugin(name)) return true;
    if (!context.helper.createPlugin(className, name, created, false, false, true)) return false;
    plugin = context.helper.findPluginRef(created);
    if (!plugin) return false;
  }
  // The class's keys are looked up once for all of its parameters.
  const PluginMeta::ClassKeys* keys = loadedPluginMeta().classKeys(plugin->className());
  if (const XmlNode* parameters = firstElementBelow(tarnplugin, "parameters")) {
    CriticalSectionLock held(context.helper.criticalSection());
    for (const XmlNode* parameter = firstChildNamed(parameters, "parameter"); parameter;
         parameter = nextSiblingNamed(parameter, "parameter"))
      readParameter(parameter, *plugin, keys, held, context);
  }
  translateLegacyAsset(*plugin, version, tarnplugin);
  // The upgrade may have taken the record out of the helper, or made it one of another class. A
  // class without frame parameters has none to refresh.
  const bool sameClass = plugin->className() == className;
  if (plugin->owner() == &context.helper && (!sameClass || (keys && keys->summary.hasFrameKeys)))
    refreshTexFrames(context.helper, *plugin);
  context.mainName = std::move(created);
  return true;
}

// The first element of the children of the start element that is, or holds, an "Asset".
const XmlNode* firstAssetOf(const XmlNode* start) {
  for (const XmlNode* child = start->first_node(); child; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    if (hasName(child, "Asset")) return child;
    if (const XmlNode* below = firstElementBelow(child, "Asset")) return below;
  }
  return nullptr;
}

// The text's scan tells whether an element may be named "Assets"; when none can, the search for
// one through the whole document is left out. False when an asset could not be read; `readAny`
// tells whether there was one.
bool readAssets(const XmlNode* document, bool mayHoldAssets, const ReadContext& context,
                bool& readAny) {
  const XmlNode* start = mayHoldAssets ? firstElementBelow(document, kAssetsElement) : nullptr;
  const bool fromDocument = start == nullptr;
  if (fromDocument) start = document;
  readAny = false;
  CriticalSectionLock helperHeld(context.helper.criticalSection());
  for (; start; start = fromDocument ? nullptr : nextSiblingNamed(start, kAssetsElement)) {
    for (const XmlNode* asset = firstAssetOf(start); asset;
         asset = nextSiblingNamed(asset, "Asset")) {
      // What the asset makes and writes is indexed as soon as it is read.
      const auto mark = context.helper.writesStart(helperHeld);
      if (!readAsset(asset, context)) return false;
      context.helper.writesDone(helperHeld, mark);
      readAny = true;
    }
  }
  return true;
}

// The first element of the document, or null.
const XmlNode* firstElementOf(const XmlNode* document) {
  for (const XmlNode* child = document->first_node(); child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_element) return child;
  }
  return nullptr;
}

bool startsWithMarkup(const std::string& text) {
  size_t at = 0;
  // A byte order mark goes before the markup as the parser skips it.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  at = text.find_first_not_of(" \t\n\v\f\r", at);
  return at != std::string::npos && text[at] == '<';
}

}  // namespace

bool loadAssetXml(std::string text, PluginContainer& target, std::string& mainName,
                  const AssetLoadOptions& options) {
  std::set<std::string> merged;
  std::vector<PendingEvent> events;
  bool loaded = false;
  CriticalSectionLock guard(target.criticalSection());
  try {
    const XmlTextShape shape = scanXmlText(text, kMaxAssetXmlDepth, kAssetsElement);
    if (shape.deeperThanLimit)
      throw std::runtime_error("elements nested deeper than " + std::to_string(kMaxAssetXmlDepth));
    // Parsed in place; the document refers into the text until it is gone. Texts are read as the
    // values of their elements, so the parser makes no nodes of their own for them.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    document->parse<rapidxml::parse_no_data_nodes>(text.data());
    const XmlNode* root = firstElementOf(document.get());
    if (!root) return false;

    const SceneRef helper(new HelperScene(kAssetHelperSceneName));
    // No other thread knows the helper: it is held for the whole read, so that each of its
    // operations enters a lock its thread already holds.
    CriticalSectionLock helperHeld(helper->criticalSection());
    const std::string baseFolder =
        options.baseFolder.empty() ? currentFolder() : options.baseFolder;
    const ReadContext context{*helper, mainName, baseFolder, pluginMetaVersion()};
    // The merged names serve the events and the choice of the main name.
    const bool wantsNames = options.notify || options.wantsMainName;
    bool readAny = false;
    const bool readAll = readAssets(document.get(), shape.mayHoldName, context, readAny);
    // A settings file saved from a scene without settings holds none ("<tnopt/>"): it is read as
    // such, and the scene's settings are replaced by none.
    const bool emptySettings =
        readAll && !readAny && !options.replacedTypes.empty() && hasName(root, kSettingsElement);
    if (readAll && (readAny || emptySettings)) {
      for (const auto& type : options.replacedTypes)
        target.deleteByTypeLocked(guard, type, options.notify, events);
      const auto mark = target.writesStart(guard);
      loaded = mergeHelperScene(target, *helper, mainName, wantsNames ? &merged : nullptr,
                                options.updateMode);
      target.writesDone(guard, mark);
    }
    if (options.wantsMainName) pickMainPluginName(target, merged, mainName);
    if (loaded && options.mainRecord) *options.mainRecord = target.findPluginRef(mainName);
  } catch (const std::exception& error) {
    guard.unlock();
    debugOutput("Failed parsing xml with error:");
    debugOutput(error.what());
    return false;
  }
  guard.unlock();
  fireHostEvents(events);
  if (loaded && options.notify) {
    std::vector<PendingEvent> updated;
    for (const auto& name : merged) updated.push_back({"pluginUpdated", {name}});
    fireHostEvents(updated);
  }
  return loaded;
}

bool loadAssetXmlText(const std::string& xml, PluginContainer& target, std::string& mainName,
                      bool notify, bool updateMode, PluginRef* mainRecord) {
  AssetLoadOptions options;
  options.notify = notify;
  options.updateMode = updateMode;
  options.mainRecord = mainRecord;
  return loadAssetXml(std::string(xml.c_str()), target, mainName, options);
}

bool loadAssetFile(const std::string& path, PluginContainer& target, std::string& mainName,
                   AssetLoadOptions options) {
  std::string text;
  if (!readWholeFile(path, true, text)) return false;
  options.baseFolder = folderOfFile(path);
  if (startsWithMarkup(text)) return loadAssetXml(std::move(text), target, mainName, options);
  return loadLegacyMaterialFile(path, target, mainName, options);
}

bool loadAssetFile(const std::string& path, PluginContainer& target, std::string& mainName,
                   bool notify, bool updateMode, PluginRef* mainRecord) {
  AssetLoadOptions options;
  options.notify = notify;
  options.updateMode = updateMode;
  options.mainRecord = mainRecord;
  return loadAssetFile(path, target, mainName, options);
}

bool loadLegacyMaterialFile(const std::string& path, PluginContainer& target, std::string& mainName,
                            const AssetLoadOptions& options) {
  std::string bytes, xml;
  if (!readWholeFile(path, false, bytes) || !convertLegacyMaterial(bytes, xml)) return false;
  AssetLoadOptions fromFile = options;
  if (fromFile.baseFolder.empty()) fromFile.baseFolder = folderOfFile(path);
  return loadAssetXml(std::move(xml), target, mainName, fromFile);
}

}  // namespace TarnCef

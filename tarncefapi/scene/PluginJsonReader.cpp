#include "scene/PluginJsonReader.h"

#include "scene/DebugOutput.h"
#include "scene/HelperScene.h"
#include "scene/PluginContainer.h"
#include "scene/PluginFactory.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"
#include "scene/PluginReferences.h"
#include "scene/SceneJsonParse.h"
#include "scene/TexFrames.h"
#include "scene/ValueMath.h"
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include <picojson.h>

#include <sstream>
#include <vector>

namespace TarnCef {

namespace {

const char* const helperSceneName = "__unlikely_prefix__jsonParseHelperScene";

std::string versionText(double version) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << version;
  return stream.str();
}

// A member of an object when it has the JSON type T.
template <class T>
const T* memberOf(const picojson::object& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->second.is<T>() ? &found->second.get<T>() : nullptr;
}

// A value as text: strings as they are, every other JSON value in the JSON library's text form.
std::string valueText(const picojson::value& value) {
  return value.is<std::string>() ? value.get<std::string>() : value.to_str();
}

// One reference (a name or a list item) through the remap: the whole name, or its longest remapped
// prefix followed by "/".
bool remapReference(const NameRemap& remap, std::string& value) {
  if (value.empty()) return false;
  const auto exact = remap.find(value);
  if (exact != remap.end()) {
    value = exact->second;
    return true;
  }
  for (size_t slash = value.rfind('/'); slash != std::string::npos && slash > 0;
       slash = value.rfind('/', slash - 1)) {
    const auto prefix = remap.find(value.substr(0, slash));
    if (prefix != remap.end()) {
      value = prefix->second + value.substr(slash);
      return true;
    }
  }
  return false;
}

}  // namespace

void applyNameRemap(const NameRemap& remap, PluginContainer& container) {
  if (remap.empty()) return;
  const auto rewrite = [&remap](std::string& value) { return remapReference(remap, value); };
  CriticalSectionLock guard(container.criticalSection());
  for (const auto& [name, plugin] : container.plugins(guard)) {
    rewriteReferenceEntries(*plugin, plugin->params(guard), rewrite);
    rewriteReferenceEntries(*plugin, plugin->userData(guard), rewrite);
  }
}

bool parsePluginJson(const std::string& text, bool createWhenMissing, bool noExport,
                     PluginContainer& container, std::string& outMainName, bool updateMode) {
  CriticalSectionLock guard(container.criticalSection());
  // Private to this read: no other read and no scene of the host can touch it.
  const SceneRef helper(new HelperScene(helperSceneName));
  CriticalSectionLock helperHeld(helper->criticalSection());
  // A target that holds nothing takes over the helper's referrer index with its records (see
  // mergeHelperScene); into any other target the records enter one by one, and are read there.
  const bool takesHelperIndex = container.plugins(guard).empty();
  NameRemap remap;
  double version = 7;

  // One plugin object after the other, each read as soon as it is parsed and freed after it: the
  // tree of a large text is never built whole. False ends the read.
  size_t elements = 0;
  const auto readElement = [&](const picojson::value& element) {
    ++elements;
    if (!element.is<picojson::object>()) {
      debugOutput(text);
      outMainName =
          "Failed to parse json, updatePluginFromJson expects an object, or a list of objects";
      debugOutput(outMainName);
      return false;
    }
    const auto& object = element.get<picojson::object>();
    const std::string* classMember = memberOf<std::string>(object, "class");
    const std::string* nameMember = memberOf<std::string>(object, "name");
    const std::string className = classMember ? *classMember : std::string();
    const std::string name = nameMember ? *nameMember : std::string();
    if (const double* number = memberOf<double>(object, "version")) version = *number;

    const int metaVersion = pluginMetaVersion();
    if (metaVersion < truncatedVersion(version)) {
      outMainName = "Invalid JSON version \"" + versionText(version) +
                    "\" -- expected to be no higher than " + std::to_string(metaVersion);
      debugOutput(outMainName);
      return false;
    }
    if (name.empty()) {
      outMainName = "Invalid/Missing 'name' for parsePluginJson";
      return false;
    }
    if (className.empty()) {
      outMainName = "Invalid/Missing 'class' for parsePluginJson";
      return false;
    }

    // The plugin is looked for and made under its sanitised name, the name the container keeps.
    const auto sanitizedName = sanitizePluginName(name);
    const std::string storedName = sanitizedName ? *sanitizedName : name;
    outMainName = storedName;
    if (sanitizedName && storedName != name) remap[name] = storedName;

    bool withDefaults = true;
    if (updateMode && container.hasPlugin(storedName)) {
      withDefaults = false;
    } else if (updateMode && !createWhenMissing) {
      outMainName = name + " doesn't exist in the scene- we can't update it.";
      return false;
    }

    // What the element makes and writes is indexed as soon as it is read, while its records are
    // at hand, when the target takes the helper's index over: it then has nothing left to read.
    const auto mark = helper->writesStart(helperHeld);
    if (!helper->hasPlugin(storedName)) {
      const bool made =
          sanitizedName &&
          (withDefaults
               ? createPluginOfClass(className, storedName, noExport, *helper, outMainName, true)
               : newPluginFromMeta(className, storedName, noExport, *helper, outMainName));
      if (!made) {
        outMainName =
            std::string(withDefaults ? "Unable to create plugin " : "Unable to make plugin ") +
            name + " of type " + className + " [parsePluginJson]";
        return false;
      }
    }

    if (const auto* params = memberOf<picojson::object>(object, "params")) {
      for (const auto& [key, value] : *params) helper->setParam(outMainName, key, valueText(value));
    }
    if (const auto* userData = memberOf<picojson::object>(object, "userData")) {
      for (const auto& [key, value] : *userData)
        helper->setUserData(outMainName, key, valueText(value));
    }
    refreshTexFrames(*helper, outMainName);
    // The upgrade may take the record out of the helper; it is held until the call returns.
    const PluginRef record = helper->findPluginRef(outMainName);
    upgradeLegacyPlugin(helper.get(), record.get(), truncatedVersion(version));
    if (takesHelperIndex) helper->writesDone(helperHeld, mark);
    return true;
  };
  // The whole text is checked before the first element is read, so a text that does not parse
  // reads nothing; the parser's message is the out text, for a caller to tell its user why.
  bool stopped = false;
  const std::string parseError = forEachSceneJsonElement(text, readElement, stopped);
  if (!parseError.empty()) {
    debugOutput(parseError);
    outMainName = parseError;
    return false;
  }
  if (stopped) return false;
  if (elements == 0) {
    // An empty list reads no plugin: the caller is told so, as for any other read that fails.
    outMainName = "Failed to parse json, the list holds no plugin object";
    return false;
  }

  applyNameRemap(remap, *helper);

  std::set<std::string> topLevelNames;
  if (!mergeHelperScene(container, *helper, outMainName, &topLevelNames, updateMode)) {
    outMainName = "Unable to add the plugins read to the scene [parsePluginJson]";
    return false;
  }
  pickMainPluginName(container, topLevelNames, outMainName);
  return true;
}

}  // namespace TarnCef

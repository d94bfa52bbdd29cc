/*
 * Loads the plugin class descriptions from TarnPlugins.json and answers questions about classes
 * and their keys. The JSON document is kept whole for callers that want a class or section as
 * JSON, while an index built from it maps class and key to a ParamInfo and holds a summary for
 * each class. The index keeps views and pointers into the document and the list of infos, so they
 * are filled and cleared together. One process-wide registry is loaded on first use through
 * loadedPluginMeta; the free functions at the end read from it.
 */
#include "scene/PluginMeta.h"

#include "scene/DebugOutput.h"
#include "scene/FileHelpers.h"
#include "scene/ModuleFolder.h"
#include "scene/SceneJsonParse.h"
#include "scene/ValueMath.h"

#include "plat/ForkSafeMutex.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace TarnCef {

// Decides by exact, case-sensitive match whether a key holds a plain value; any other name is
// taken as a plugin type, so "color" is a value and "Color" a reference. An empty type counts as a
// value, which keeps such a key from being followed as a reference.
bool isValueTypeName(std::string_view type) {
  static const char* const valueTypes[] = {
      "color", "acolor", "string",    "vector", "integer",         "bool",
      "float", "double", "transform", "matrix", "componentMatrix", "componentTransform"};
  if (type.empty()) return true;
  for (const char* name : valueTypes) {
    if (type == name) return true;
  }
  return false;
}

void PluginMeta::clear() {
  document_ = picojson::value();
  version_ = -1;
  classes_.clear();
  infos_.clear();
  keyCount_ = 0;
}

void PluginMeta::load(const std::string& path) {
  // Cleared before the file is read, so an unreadable file leaves an empty registry and not the
  // previous content.
  clear();
  std::string text;
  if (!readWholeFile(path, true, text)) {
    debugOutput("!!!! FAILED TO FIND TarnPlugins.json !!!!");
    debugOutput(path);
    return;
  }
  loadText(text);
}

void PluginMeta::loadText(const std::string& text) {
  clear();
  picojson::value parsed;
  const std::string error = parseSceneJson(parsed, text);
  // The parser's message is only reported; whether the load goes on depends on the value being an
  // object.
  if (!error.empty()) debugOutput(error);
  if (!parsed.is<picojson::object>()) {
    debugOutput("!!!! Poorly formed TarnPlugins.json - it isn't an object? !!!!");
    return;
  }
  // The member is set before parsing, and parse is given the member: the index keeps views of its
  // class names, which would dangle if they pointed into the local value.
  document_ = parsed;
  try {
    parse(document_.get<picojson::object>());
  } catch (const std::exception& e) {
    // A malformed document leaves the registry empty; reported once, never thrown further.
    clear();
    debugOutput(std::string("!!!! Poorly formed TarnPlugins.json - ") + e.what() + " !!!!");
  }
}

// A missing "plugins" or "version" throws, which loadText turns into an empty registry. A class or
// section that is no object is merely passed over, so one bad entry does not cost the others.
void PluginMeta::parse(const picojson::object& root) {
  const auto plugins = root.find("plugins");
  if (plugins == root.end() || !plugins->second.is<picojson::object>())
    throw std::runtime_error("\"plugins\" isn't an object");
  const auto version = root.find("version");
  if (version == root.end() || !version->second.is<double>())
    throw std::runtime_error("\"version\" isn't a number");
  version_ = truncatedVersion(version->second.get<double>());

  for (const auto& [className, classValue] : plugins->second.get<picojson::object>()) {
    if (!classValue.is<picojson::object>()) continue;
    const auto& classObject = classValue.get<picojson::object>();
    // "params" goes first and "userData" second, so for a key found in both the "userData"
    // description is the one looked up.
    const auto params = classObject.find("params");
    if (params != classObject.end() && params->second.is<picojson::object>())
      parseParamSection(className, params->second.get<picojson::object>(), false);
    const auto userData = classObject.find("userData");
    if (userData != classObject.end() && userData->second.is<picojson::object>())
      parseParamSection(className, userData->second.get<picojson::object>(), true);
  }
  // Only now is it settled which description each key keeps, so the summaries can be built.
  summarize();
}

void PluginMeta::parseParamSection(const std::string& className, const picojson::object& section,
                                   bool isUserData) {
  for (const auto& [keyName, keyValue] : section) {
    if (!keyValue.is<picojson::object>()) continue;
    const auto& keyObject = keyValue.get<picojson::object>();
    // Each info has its own heap block, owned by infos_ from the end of the loop body on. The
    // index may therefore keep its address and a view of its name while infos_ grows.
    auto info = std::make_unique<ParamInfo>();
    info->name = keyName;

    const auto type = keyObject.find("type");
    bool wellFormed = type != keyObject.end() && type->second.is<std::string>();
    // The type that decides about references: the item type for a list, else the type itself. With
    // "type" "list" and "listType" "color", isList is set, "color" is tested, and the key is no
    // reference.
    std::string testedType;
    if (wellFormed) {
      info->type = type->second.get<std::string>();
      if (info->type == "list") {
        info->isList = true;
        const auto listType = keyObject.find("listType");
        wellFormed = listType != keyObject.end() && listType->second.is<std::string>();
        if (wellFormed) info->listType = listType->second.get<std::string>();
        testedType = info->listType;
      } else {
        testedType = info->type;
      }
    }
    if (!wellFormed) {
      // The key is left out of the index, so a lookup finds nothing for it, though it stays in the
      // document.
      std::cout << className << "::" << keyName << " failed json parsing" << std::endl;
      continue;
    }
    info->isPluginReference = !isValueTypeName(testedType);
    const auto handler = keyObject.find("handler");
    if (handler != keyObject.end() && handler->second.is<std::string>())
      info->handler = handler->second.get<std::string>();
    info->isUserData = isUserData;
    // The class's member name in the document: the view stays valid as long as the document.
    ClassKeys& keys = classes_[std::string_view(className)];
    const ParamInfo*& slot = keys.keys[std::string_view(info->name)];
    // A null slot means the key is new to the class, so a key in both sections is counted once.
    // The table's key still views the first info's name then, which is why the replaced info is
    // kept in infos_ as well.
    if (!slot) ++keyCount_;
    // A key described in both sections keeps the later description.
    slot = info.get();
    infos_.push_back(std::move(info));
  }
}

// Appends to the summary lists, so it must run once on a freshly filled index.
void PluginMeta::summarize() {
  const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  for (auto& [className, keys] : classes_) {
    ClassSummary& summary = keys.summary;
    for (const auto& [key, info] : keys.keys) {
      const bool frame =
          info->handler == "ColorTexFrameHandler" || info->handler == "FloatTexFrameHandler";
      if (frame) summary.hasFrameKeys = true;
      // A reference key with a frame handler sets hasFrameKeys but is listed only among the
      // references; frameKeys takes just the frame keys that are no references.
      if (info->isPluginReference) {
        summary.hasReferenceKeys = true;
        summary.referenceKeys.emplace_back(std::string(key), info);
      } else if (frame) {
        summary.frameKeys.emplace_back(std::string(key), info);
      }
    }
    // Sorted by key, so that users of the lists get an order that does not depend on the index's
    // own.
    std::sort(summary.referenceKeys.begin(), summary.referenceKeys.end(), byKey);
    std::sort(summary.frameKeys.begin(), summary.frameKeys.end(), byKey);
    summary.hasLinkKeys = summary.hasReferenceKeys || !summary.frameKeys.empty();
  }
}

const ParamInfo* PluginMeta::lookupParamInfo(std::string_view className,
                                             std::string_view key) const {
  const auto keys = classes_.find(className);
  if (keys == classes_.end()) return nullptr;
  const auto found = keys->second.keys.find(key);
  return found == keys->second.keys.end() ? nullptr : found->second;
}

// Lets a caller find the class once and then pass the result to the static lookupParamInfo for
// many keys. The pointer holds until the registry is cleared.
const PluginMeta::ClassKeys* PluginMeta::classKeys(std::string_view className) const {
  const auto keys = classes_.find(className);
  return keys == classes_.end() ? nullptr : &keys->second;
}

// Accepts the null that classKeys gives for an unknown class, so the two calls can be chained
// without a test.
const ParamInfo* PluginMeta::lookupParamInfo(const ClassKeys* keys, std::string_view key) {
  if (!keys) return nullptr;
  const auto found = keys->keys.find(key);
  return found == keys->keys.end() ? nullptr : found->second;
}

// Null also for a class in the document that has no well-formed key, because the index gets a
// class only with its first such key.
const ClassSummary* PluginMeta::classSummary(std::string_view className) const {
  const auto keys = classes_.find(className);
  return keys == classes_.end() ? nullptr : &keys->second.summary;
}

// Searches the document, not the index, so classes without keys are found too. The shape is tested
// again because after a failed load the document is a null value.
const picojson::object* PluginMeta::findClass(const std::string& className) const {
  if (!document_.is<picojson::object>()) return nullptr;
  const auto& root = document_.get<picojson::object>();
  const auto plugins = root.find("plugins");
  if (plugins == root.end() || !plugins->second.is<picojson::object>()) return nullptr;
  const auto& classes = plugins->second.get<picojson::object>();
  const auto found = classes.find(className);
  if (found == classes.end() || !found->second.is<picojson::object>()) return nullptr;
  return &found->second.get<picojson::object>();
}

// Names come in ascending order, the order of the JSON library's object map.
std::vector<std::string> PluginMeta::classNames() const {
  std::vector<std::string> names;
  if (!document_.is<picojson::object>()) return names;
  const auto& root = document_.get<picojson::object>();
  const auto plugins = root.find("plugins");
  if (plugins == root.end() || !plugins->second.is<picojson::object>()) return names;
  for (const auto& [className, classValue] : plugins->second.get<picojson::object>()) {
    if (classValue.is<picojson::object>()) names.push_back(className);
  }
  return names;
}

const picojson::object* PluginMeta::findSection(const std::string& className,
                                                const char* section) const {
  const picojson::object* classObject = findClass(className);
  if (!classObject) return nullptr;
  const auto found = classObject->find(section);
  if (found == classObject->end() || !found->second.is<picojson::object>()) return nullptr;
  return &found->second.get<picojson::object>();
}

// Copies the object, so the result does not depend on the registry; on false the out object is
// unchanged.
bool PluginMeta::getClass(const std::string& className, picojson::object& out) const {
  const picojson::object* found = findClass(className);
  if (!found) return false;
  out = *found;
  return true;
}

bool PluginMeta::getSection(const std::string& className, const char* section,
                            picojson::object& out) const {
  const picojson::object* found = findSection(className, section);
  if (!found) return false;
  out = *found;
  return true;
}

bool PluginMeta::getClassParams(const std::string& className, picojson::object& out) const {
  return getSection(className, "params", out);
}

bool PluginMeta::getClassUserData(const std::string& className, picojson::object& out) const {
  return getSection(className, "userData", out);
}

namespace {

// Never destroyed, like every process-wide object of the library: threads of the host may still
// read it while the process exits.
PluginMeta& registry() {
  static PluginMeta* const instance = new PluginMeta;
  return *instance;
}

std::once_flag& registryOnce() {
  static std::once_flag once;
  return once;
}

std::atomic<bool>& registryLoaded() {
  static std::atomic<bool> loaded{false};
  return loaded;
}

// Made as the library loads (the file is read on first use): the making is then never under way
// when a thread forks.
[[maybe_unused]] const bool kRegistryMadeAtLoad = (registry(), true);

}  // namespace

const PluginMeta& loadedPluginMeta() {
  // The acquire pairs with the release store below: a thread that sees true also sees the filled
  // tables and needs no lock to read them.
  if (!registryLoaded().load(std::memory_order_acquire)) {
    // A fork waits for the load, so that a child never finds it under way.
    plat::callOnceForkSafe(registryOnce(), [] {
      registry().load(moduleFolder() + "/TarnPlugins.json");
      // Set last, and also when the file was missing or malformed, so a failed load is not tried
      // again and lookups simply find nothing.
      registryLoaded().store(true, std::memory_order_release);
    });
  }
  return registry();
}

const ParamInfo* getPluginMeta(std::string_view className, std::string_view key) {
  return loadedPluginMeta().lookupParamInfo(className, key);
}

const ClassSummary* getClassSummary(std::string_view className) {
  return loadedPluginMeta().classSummary(className);
}

// Unlike getPluginMeta this does not start the load: before it has finished, the answer is null,
// just as for an unknown key.
const ParamInfo* lookupParamInfo(std::string_view className, std::string_view key) {
  if (!registryLoaded().load(std::memory_order_acquire)) return nullptr;
  return registry().lookupParamInfo(className, key);
}

int pluginMetaVersion() { return loadedPluginMeta().version(); }

}  // namespace TarnCef

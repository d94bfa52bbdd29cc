#include "scene/PluginFactory.h"

#include "scene/DebugOutput.h"
#include "scene/ParamValidation.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"

#include "plat/CrtRand.h"
#include "plat/ForkSafeMutex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarnCef {

namespace {

// The default text of a described key: its "defaultValue" when that is a string, else empty.
// False for a member that is not an object.
bool defaultText(const picojson::value& description, std::string& out) {
  if (!description.is<picojson::object>()) return false;
  const auto& object = description.get<picojson::object>();
  const auto found = object.find("defaultValue");
  out = found != object.end() && found->second.is<std::string>() ? found->second.get<std::string>()
                                                                 : std::string();
  return true;
}

// The line that reports a member of "params" or "userData" that is not an object.
std::string invalidDescriptionLine(const std::string& key, bool userData) {
  return std::string(userData ? "invalid userdata param info in json \""
                              : "invalid param info in json \"") +
         key + "\"";
}

// What every new plugin of a class starts with: its type, the default texts that pass the value
// check, the lines its creation reports, and whether a default is a texture frame's parameter.
// Built once per class from the registry, which never changes, and copied into each new record.
struct ClassPrototype {
  std::string type;
  TextMap params;
  TextMap userData;
  std::vector<std::string> reports;
  bool hasFrames = false;
  bool classHasFrameKeys = false;  // the class describes a texture frame's key, default or not
};

// Sets every described key of a section to its default text; a default the value check refuses
// leaves the key absent, a member that is no object is reported (at every creation) and skipped.
void applyDefaults(const std::string& className, const picojson::object& section, bool userData,
                   ClassPrototype& prototype) {
  TextMap& map = userData ? prototype.userData : prototype.params;
  for (const auto& [key, description] : section) {
    std::string value;
    if (!defaultText(description, value)) {
      prototype.reports.push_back(invalidDescriptionLine(key, userData));
      continue;
    }
    // Parameters the metadata does not list are refused, user data is accepted.
    if (validateParamValue(getPluginMeta(className, key), value, userData))
      map[key] = std::move(value);
  }
}

std::unique_ptr<ClassPrototype> buildClassPrototype(const PluginMeta& meta,
                                                    const std::string& className) {
  const picojson::object* params = meta.findSection(className, "params");
  const picojson::object* classObject = meta.findClass(className);
  if (!params || !classObject) return nullptr;
  auto prototype = std::make_unique<ClassPrototype>();
  const auto type = classObject->find("type");
  if (type != classObject->end() && type->second.is<std::string>())
    prototype->type = type->second.get<std::string>();
  applyDefaults(className, *params, false, *prototype);
  if (const picojson::object* userData = meta.findSection(className, "userData"))
    applyDefaults(className, *userData, true, *prototype);
  for (const auto& [key, value] : prototype->params) {
    const ParamInfo* info = getPluginMeta(className, key);
    if (info &&
        (info->handler == "ColorTexFrameHandler" || info->handler == "FloatTexFrameHandler"))
      prototype->hasFrames = true;
  }
  const ClassSummary* summary = getClassSummary(className);
  prototype->classHasFrameKeys = summary && summary->hasFrameKeys;
  return prototype;
}

using PrototypeTable = std::unordered_map<std::string, std::unique_ptr<ClassPrototype>>;

// Every class's prototype, built once per process on first use and read without a lock from then
// on (the registry never changes); never destroyed. A fork waits for the building, so that no child
// finds it under way.
const PrototypeTable& prototypeTable() {
  static std::atomic<const PrototypeTable*> built{nullptr};
  static std::once_flag once;
  if (const PrototypeTable* table = built.load(std::memory_order_acquire)) return *table;
  plat::callOnceForkSafe(once, [] {
    const PluginMeta& meta = loadedPluginMeta();
    auto table = std::make_unique<PrototypeTable>();
    for (const auto& name : meta.classNames()) {
      if (auto prototype = buildClassPrototype(meta, name))
        table->emplace(name, std::move(prototype));
    }
    built.store(table.release(), std::memory_order_release);
  });
  return *built.load(std::memory_order_acquire);
}

// The prototype of the class, or null when the registry has no "params" object for it.
const ClassPrototype* classPrototype(const std::string& className) {
  const PrototypeTable& prototypes = prototypeTable();
  const auto found = prototypes.find(className);
  return found == prototypes.end() ? nullptr : found->second.get();
}

// The parent made by createPluginWithDefaults and its child linked through the parent's parameter.
bool createWithChild(const char* className, const char* childClass, const char* childPart,
                     const char* linkParam, bool linkAsList, const std::string& wantedName,
                     bool noExport, PluginContainer& container, std::string& outName,
                     bool withoutChildren, bool randomColor) {
  CriticalSectionLock guard(container.criticalSection());
  // The plugins already below the name the parent will get (the lock keeps it the same): a failed
  // creation removes what it made below the parent (its texture frames) and nothing else.
  std::set<std::string> before;
  if (!withoutChildren) {
    std::string parentName;
    uniqueFactoryName(className, wantedName, container, parentName);
    for (const Plugin* plugin : container.getChildren(parentName)) before.insert(plugin->name());
  }

  if (!createPluginWithDefaults(className, wantedName, noExport, container, outName)) return false;
  if (randomColor) container.setParam(outName, "material_id_color", randomMaterialIdColor());
  if (withoutChildren) return true;

  std::string childName;
  if (!createPluginWithDefaults(childClass, outName + childPart, noExport, container, childName)) {
    // A material without its standard child is not what the caller asked for.
    std::vector<std::string> made{outName};
    for (const Plugin* plugin : container.getChildren(outName)) {
      if (before.count(plugin->name()) == 0) made.push_back(plugin->name());
    }
    for (const auto& name : made) container.deletePlugin(name, false, false, false);
    return false;
  }
  container.setParam(outName, linkParam, linkAsList ? "List(" + childName + ")" : childName);
  return true;
}

}  // namespace

void uniqueFactoryName(const std::string& className, const std::string& wantedName,
                       PluginContainer& container, std::string& outName) {
  // A plain name with its "/" (as files hold them) is its own base: no copy is made of it.
  if (!wantedName.empty() && wantedName.front() == '/' && isPlainPluginName(wantedName)) {
    outName = container.firstFreeNumberedName(wantedName);
    return;
  }
  std::string base = wantedName.empty() ? "/" + className : wantedName;
  if (base.front() != '/') base.insert(0, "/");
  // The container stores names sanitised; the free name is looked for in the same form.
  if (!isPlainPluginName(base)) {
    if (auto sanitized = sanitizePluginName(base)) base = std::move(*sanitized);
  }
  outName = container.firstFreeNumberedName(base);
}

bool newPluginFromMeta(const std::string& className, const std::string& wantedName, bool noExport,
                       PluginContainer& container, std::string& outName) {
  // The registry is read once and never changed: its objects are used in place.
  const picojson::object* classObject = loadedPluginMeta().findClass(className);
  if (!classObject) return false;
  CriticalSectionLock guard(container.criticalSection());
  uniqueFactoryName(className, wantedName, container, outName);
  const auto type = classObject->find("type");
  const std::string typeText = type != classObject->end() && type->second.is<std::string>()
                                   ? type->second.get<std::string>()
                                   : std::string();
  return container.newPlugin(className, outName, typeText, noExport) != nullptr;
}

bool createPluginWithDefaults(const std::string& className, const std::string& wantedName,
                              bool noExport, PluginContainer& container, std::string& outName) {
  const ClassPrototype* prototype = classPrototype(className);
  if (!prototype) return false;
  CriticalSectionLock guard(container.criticalSection());
  uniqueFactoryName(className, wantedName, container, outName);
  Plugin* record = container.newPlugin(className, outName, prototype->type, noExport);
  if (!record) return false;
  for (const auto& line : prototype->reports) debugOutput(line);
  record->params(guard) = prototype->params;
  record->userData(guard) = prototype->userData;
  if (prototype->hasFrames) refreshTexFrames(container, outName);
  return true;
}

Plugin* createNamedPluginWithDefaults(const std::string& className, const std::string& name,
                                      PluginContainer& container, bool& nameTaken) {
  nameTaken = false;
  if (!isAcceptablePluginName(name) || !isPlainPluginName(name)) return nullptr;
  const std::string_view kind = className;
  if (kind == "MtlZEMKOR" || kind == "MtlSingleBRDF" || kind == "BRDFReflection") return nullptr;
  const ClassPrototype* prototype = classPrototype(className);
  if (!prototype || prototype->hasFrames || prototype->classHasFrameKeys) return nullptr;
  CriticalSectionLock guard(container.criticalSection());
  // A plain name is kept as it is; the only name refused is one the container holds.
  Plugin* record = container.newPlugin(className, name, prototype->type, false);
  if (!record) {
    nameTaken = true;
    return nullptr;
  }
  for (const auto& line : prototype->reports) debugOutput(line);
  record->params(guard) = prototype->params;
  record->userData(guard) = prototype->userData;
  return record;
}

std::string randomMaterialIdColor() {
  const float scale = 1.0f / 32767.0f;
  const float blue = static_cast<float>(plat::crtRand()) * scale;
  const float green = static_cast<float>(plat::crtRand()) * scale;
  const float red = static_cast<float>(plat::crtRand()) * scale;
  std::string r, g, b;
  floatToText(red, r);
  floatToText(green, g);
  floatToText(blue, b);
  return "Color(" + r + ", " + g + ", " + b + ")";
}

bool createMtlZEMKOR(const std::string& wantedName, bool noExport, PluginContainer& container,
                     std::string& outName, bool withoutChildren) {
  return createWithChild("MtlZEMKOR", "BRDFTarnMtl", "/TarnBRDF", "brdfs", true, wantedName,
                         noExport, container, outName, withoutChildren, true);
}

bool createMtlSingleBRDF(const std::string& wantedName, bool noExport, PluginContainer& container,
                         std::string& outName, bool withoutChildren) {
  return createWithChild("MtlSingleBRDF", "BRDFTarnMtl", "/TarnBRDF", "brdf", false, wantedName,
                         noExport, container, outName, withoutChildren, false);
}

bool createBRDFReflection(const std::string& wantedName, bool noExport, PluginContainer& container,
                          std::string& outName, bool withoutChildren) {
  return createWithChild("BRDFReflection", "TexFresnel", "/TexFresnel", "transparency_tex", false,
                         wantedName, noExport, container, outName, withoutChildren, false);
}

bool createPluginOfClass(const std::string& className, const std::string& wantedName, bool noExport,
                         PluginContainer& container, std::string& outName, bool withoutChildren) {
  const std::string_view kind = className;
  if (kind == "MtlZEMKOR")
    return createMtlZEMKOR(wantedName, noExport, container, outName, withoutChildren);
  if (kind == "MtlSingleBRDF")
    return createMtlSingleBRDF(wantedName, noExport, container, outName, withoutChildren);
  if (kind == "BRDFReflection")
    return createBRDFReflection(wantedName, noExport, container, outName, withoutChildren);
  return createPluginWithDefaults(className, wantedName, noExport, container, outName);
}

bool buildPluginPrototype(const std::string& className, std::string& out) {
  const PluginMeta& meta = loadedPluginMeta();
  picojson::object classObject;
  if (!meta.getClass(className, classObject)) return false;

  // Each key mapped to a copy of its "defaultValue", whatever its JSON type.
  const auto defaults = [&](bool userData) {
    picojson::object section;
    picojson::object result;
    if (!(userData ? meta.getClassUserData(className, section)
                   : meta.getClassParams(className, section)))
      return result;
    for (const auto& [key, description] : section) {
      if (!description.is<picojson::object>()) {
        debugOutput(invalidDescriptionLine(key, userData));
        continue;
      }
      const auto& object = description.get<picojson::object>();
      const auto found = object.find("defaultValue");
      result[key] = found != object.end() ? found->second : picojson::value();
    }
    return result;
  };

  picojson::object prototype;
  prototype["class"] = picojson::value(className);
  const auto type = classObject.find("type");
  prototype["type"] = type != classObject.end() ? type->second : picojson::value();
  prototype["params"] = picojson::value(defaults(false));
  prototype["userData"] = picojson::value(defaults(true));
  out = picojson::value(prototype).serialize();
  return true;
}

}  // namespace TarnCef

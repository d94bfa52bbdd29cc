#include "scene/PluginFactory.h"

#include "scene/DebugOutput.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"

#include "plat/CrtRand.h"

#include <set>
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

// Sets every described key of a section to its default text; a default the value check refuses
// leaves the key absent, a member that is no object is reported and skipped.
void applyDefaults(PluginContainer& container, const std::string& pluginName,
                   const picojson::object& section, bool userData) {
  for (const auto& [key, description] : section) {
    std::string value;
    if (!defaultText(description, value)) {
      debugOutput(invalidDescriptionLine(key, userData));
      continue;
    }
    if (userData) {
      container.setUserData(pluginName, key, value);
    } else {
      container.setParam(pluginName, key, value);
    }
  }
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
  std::string base = wantedName.empty() ? "/" + className : wantedName;
  if (base.front() != '/') base.insert(0, "/");
  // The container stores names sanitised; the free name is looked for in the same form.
  if (auto sanitized = sanitizePluginName(base)) base = std::move(*sanitized);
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
  const PluginMeta& meta = loadedPluginMeta();
  const picojson::object* params = meta.findSection(className, "params");
  if (!params) return false;
  CriticalSectionLock guard(container.criticalSection());
  if (!newPluginFromMeta(className, wantedName, noExport, container, outName)) return false;

  applyDefaults(container, outName, *params, false);
  if (const picojson::object* userData = meta.findSection(className, "userData"))
    applyDefaults(container, outName, *userData, true);
  refreshTexFrames(container, outName);
  return true;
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
  if (className == "MtlZEMKOR")
    return createMtlZEMKOR(wantedName, noExport, container, outName, withoutChildren);
  if (className == "MtlSingleBRDF")
    return createMtlSingleBRDF(wantedName, noExport, container, outName, withoutChildren);
  if (className == "BRDFReflection")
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

/*
 * Turns plugins into compact JSON by appending text piece by piece, with no JSON tree in between.
 * Plugin::toJson writes one object and the list and dependency forms are built from it. For a
 * plugin with its dependencies, the objects are first gathered in a map by name, which the array
 * form then walks backwards.
 */
#include "scene/PluginJsonWriter.h"

#include "scene/Plugin.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/PluginOwnerLock.h"

namespace TarnCef {

namespace {

void appendString(std::string& out, std::string_view text) {
  out += '"';
  out += jsonEscape(text);
  out += '"';
}

void appendMap(std::string& out, const TextMap& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ',';
    first = false;
    appendString(out, key);
    out += ':';
    appendString(out, value);
  }
  out += '}';
}

}  // namespace

void Plugin::toJson(std::string& out) const {
  // The maps and the name change only under the owner's lock (a rename, the UI's poll thread).
  PluginOwnerLock guard(*this);
  // Built in a local string and moved out at the end, so the caller's old text is replaced, not
  // extended.
  std::string text = "{\"name\":";
  appendString(text, name_);
  text += ",\"class\":";
  appendString(text, className_);
  text += ",\"type\":";
  appendString(text, type_);
  text += ",\"version\":";
  text += std::to_string(pluginMetaVersion());
  text += ",\"params\":";
  appendMap(text, params_);
  text += ",\"userData\":";
  appendMap(text, userData_);
  text += '}';
  out = std::move(text);
}

void pluginsToJsonObject(const std::vector<Plugin*>& plugins, std::string& out) {
  std::string text = "{";
  bool first = true;
  for (const Plugin* plugin : plugins) {
    if (!first) text += ',';
    first = false;
    text += '"';
    text += plugin->name();
    text += "\":";
    std::string object;
    plugin->toJson(object);
    text += object;
  }
  text += '}';
  out = std::move(text);
}

void getPluginFullJson(PluginContainer& container, const std::string& pluginName,
                       std::map<std::string, std::string>& map) {
  // Held over both the collecting and the writing, so that the set's pointers and the texts
  // written belong to one state of the container.
  CriticalSectionLock guard(container.criticalSection());
  PluginContainer::PluginSet dependencies;
  container.collectDepsByName(pluginName, dependencies);
  for (const Plugin* plugin : dependencies) plugin->toJson(map[plugin->name()]);
}

bool getPluginFullJsonString(PluginContainer& container, const std::string& pluginName,
                             std::string& out) {
  std::map<std::string, std::string> objects;
  getPluginFullJson(container, pluginName, objects);
  if (objects.empty()) return false;
  std::string text = "[";
  // Backwards through the ascending map, so a child comes before its parent: "/Mat/TarnBRDF" sorts
  // after "/Mat" and is written first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if (it != objects.rbegin()) text += ',';
    text += it->second;
  }
  text += ']';
  out = std::move(text);
  return true;
}

}  // namespace TarnCef

// Small readers shared by the scene tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/Scene.h"

namespace TarnCef {
namespace testing {

// Names of the scene's plugins, in name order.
inline std::vector<std::string> pluginNames(Scene& scene) {
  CriticalSectionLock held(scene.criticalSection());
  std::vector<std::string> all;
  for (const auto& [name, plugin] : scene.plugins(held)) all.push_back(name);
  return all;
}

// Runs the work on one of the record's maps (parameters, or user data) under its owner's lock; a
// record without an owner is the test's own and needs none (a lock of its own stands in).
template <typename Work>
auto withMap(const Plugin& plugin, bool userData, Work work) {
  PluginContainer* owner = plugin.owner();
  CriticalSection loose;
  CriticalSectionLock held(owner ? owner->criticalSection() : loose);
  auto& record = const_cast<Plugin&>(plugin);
  return work(userData ? record.userData(held) : record.params(held));
}

// Copies of the record's maps.
inline TextMap paramsOf(const Plugin& plugin) {
  return withMap(plugin, false, [](TextMap& map) { return map; });
}
inline TextMap userDataOf(const Plugin& plugin) {
  return withMap(plugin, true, [](TextMap& map) { return map; });
}

// Stores a text straight into the record's parameters (or user data), past the metadata check.
inline void putParam(Plugin& plugin, const std::string& key, const std::string& value) {
  withMap(plugin, false, [&](TextMap& map) { map[key] = value; });
}
inline void putUserData(Plugin& plugin, const std::string& key, const std::string& value) {
  withMap(plugin, true, [&](TextMap& map) { map[key] = value; });
}

inline void eraseParam(Plugin& plugin, const std::string& key) {
  withMap(plugin, false, [&](TextMap& map) { map.erase(key); });
}
inline void eraseUserData(Plugin& plugin, const std::string& key) {
  withMap(plugin, true, [&](TextMap& map) { map.erase(key); });
}

// Replaces the record's maps.
inline void replaceMaps(Plugin& plugin, const TextMap& params, const TextMap& userData) {
  withMap(plugin, false, [&](TextMap& map) { map = params; });
  withMap(plugin, true, [&](TextMap& map) { map = userData; });
}

// A parameter's text; a missing plugin or key fails the test and gives "".
inline std::string paramOf(Scene& scene, const std::string& plugin, const std::string& key) {
  std::string value;
  EXPECT_TRUE(scene.getParam(plugin, key, value)) << plugin << "::" << key;
  return value;
}

}  // namespace testing
}  // namespace TarnCef

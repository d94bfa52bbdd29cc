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
  std::vector<std::string> all;
  for (const auto& [name, plugin] : scene.plugins()) all.push_back(name);
  return all;
}

// A parameter's text; a missing plugin or key fails the test and gives "".
inline std::string paramOf(Scene& scene, const std::string& plugin, const std::string& key) {
  std::string value;
  EXPECT_TRUE(scene.getParam(plugin, key, value)) << plugin << "::" << key;
  return value;
}

}  // namespace testing
}  // namespace TarnCef

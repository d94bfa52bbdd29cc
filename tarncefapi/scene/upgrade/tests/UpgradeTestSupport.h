// Shared pieces of the upgrade tests: a plugin made with its metadata defaults and given the
// texts of a case, and the expected texts of its maps afterwards.
#pragma once

#include "DebugOutputCapture.h"
#include "SceneTestHelpers.h"
#include "scene/upgrade/UpgradeLegacyPlugin.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace TarnCef::testing {

// A value of a case's input that erases the key instead of setting it.
inline const std::string kErase = "<erase>";

// Where an expected key is looked for: the parameters, the user data, or both (to be absent).
enum class In { Params, UserData, Neither };

// The text a key holds afterwards; nothing when the key must be absent.
struct Expected {
  const char* key;
  In in;
  std::optional<std::string> text;
};

// Shorthands for the rows: a parameter's text, a user-data entry's text, a key in neither map.
inline Expected P(const char* key, std::string text) { return {key, In::Params, std::move(text)}; }
inline Expected U(const char* key, std::string text) {
  return {key, In::UserData, std::move(text)};
}
inline Expected gone(const char* key) { return {key, In::Neither, std::nullopt}; }

// Writes the texts over the record's maps (kErase removes the key).
inline void applyInput(Plugin& plugin, const TextMap& params, const TextMap& userData) {
  for (const bool inUserData : {false, true}) {
    withMap(plugin, inUserData, [&](TextMap& map) {
      for (const auto& [key, text] : inUserData ? userData : params) {
        if (text == kErase) {
          map.erase(key);
        } else {
          map[key] = text;
        }
      }
    });
  }
}

// Makes "/p" of the class with every key at its metadata default (and its frames refreshed), then
// applies the input. Null when the class cannot be made.
inline Plugin* makePlugin(Scene& scene, const std::string& className, const TextMap& params = {},
                          const TextMap& userData = {}, const std::string& name = "/p") {
  std::string made;
  if (!scene.createPlugin(className, name, made, false, false, true)) return nullptr;
  Plugin* plugin = scene.getPlugin(made);
  if (plugin) applyInput(*plugin, params, userData);
  return plugin;
}

// Checks each expected text (or absence) of the record, naming the case on a mismatch.
inline void expectTexts(const Plugin& plugin, const std::vector<Expected>& expected,
                        const std::string& caseName) {
  const TextMap params = paramsOf(plugin);
  const TextMap userData = userDataOf(plugin);
  const auto textIn = [](const TextMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  for (const auto& e : expected) {
    if (e.in == In::Neither) {
      EXPECT_EQ(textIn(params, e.key), std::nullopt) << caseName << ": P " << e.key;
      EXPECT_EQ(textIn(userData, e.key), std::nullopt) << caseName << ": U " << e.key;
    } else {
      const bool inUserData = e.in == In::UserData;
      EXPECT_EQ(textIn(inUserData ? userData : params, e.key), e.text)
          << caseName << ": " << (inUserData ? "U " : "P ") << e.key;
    }
  }
}

// One row of a rule table: a plugin "/p" of the class made with its metadata defaults and the
// row's texts, upgraded from the row's layout version.
struct RuleCase {
  std::string name;
  std::string className;
  int version;
  TextMap params;
  TextMap userData;
  bool result;
  std::vector<Expected> expected;
  // The whole debugger output of the upgrade.
  std::string output = "";
  // Both maps exactly as before the upgrade.
  bool unchanged = false;
};

inline void runCase(const RuleCase& c) {
  SceneRef scene(new Scene("rules"));
  Plugin* plugin = makePlugin(*scene, c.className, c.params, c.userData);
  ASSERT_NE(plugin, nullptr) << c.name;
  const TextMap paramsBefore = paramsOf(*plugin);
  const TextMap userDataBefore = userDataOf(*plugin);
  DebugOutputCapture output;
  EXPECT_EQ(upgradeLegacyPlugin(scene.get(), plugin, c.version), c.result) << c.name;
  EXPECT_EQ(output.text(), c.output) << c.name;
  testing::expectTexts(*plugin, c.expected, c.name);
  if (c.unchanged) {
    EXPECT_EQ(paramsOf(*plugin), paramsBefore) << c.name;
    EXPECT_EQ(userDataOf(*plugin), userDataBefore) << c.name;
  }
}

}  // namespace TarnCef::testing

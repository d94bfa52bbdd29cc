// Owners and readers of C-interface handles for the export tests, and a fixture with a fresh
// scene of the scene manager.
#pragma once

#include "TarnCef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TarnCef::testing {

// Gives each raw handle of the C interface a unique_ptr owner, so that a test which stops early at
// a failed ASSERT still deletes what it made. The functions that make handles return these owners,
// while the readers copy contents into standard strings and vectors, which can be compared by
// value and outlive the handle. The fixture adds a scene per test, made in SetUp before the body
// runs and looked up again in TearDown.
struct StringDeleter {
  void operator()(TarnCefStringData* s) const { TarnCef_stringDelete(s); }
};
struct ListDeleter {
  void operator()(TarnCefStringListData* l) const { TarnCef_stringListDelete(l); }
};
struct MapDeleter {
  void operator()(TarnCefStringMapData* m) const { TarnCef_stringMapDelete(m); }
};
struct SceneIteratorDeleter {
  void operator()(TarnCefSceneIteratorData* it) const { TarnCef_sceneIteratorDelete(it); }
};
struct ParamIteratorDeleter {
  void operator()(TarnCefParamIteratorData* it) const { TarnCef_paramIteratorDelete(it); }
};

using OwnedString = std::unique_ptr<TarnCefStringData, StringDeleter>;
using OwnedList = std::unique_ptr<TarnCefStringListData, ListDeleter>;
using OwnedMap = std::unique_ptr<TarnCefStringMapData, MapDeleter>;
using OwnedSceneIterator = std::unique_ptr<TarnCefSceneIteratorData, SceneIteratorDeleter>;
using OwnedParamIterator = std::unique_ptr<TarnCefParamIteratorData, ParamIteratorDeleter>;

inline OwnedString newString(const char* text = nullptr) {
  return OwnedString(TarnCef_stringNew(text));
}
inline OwnedList newList(const std::vector<std::string>& items = {}) {
  OwnedList list(TarnCef_stringListNew());
  for (const auto& item : items) TarnCef_stringListAddItem(list.get(), item.c_str());
  return list;
}

// The handle must be a live one: TarnCef_stringCStr gives null for a null handle, and a
// std::string must not be built from null.
inline std::string textOf(TarnCefString s) { return TarnCef_stringCStr(s); }
inline std::string textOf(const OwnedString& s) { return textOf(s.get()); }

// A null list has size 0, so it reads as an empty vector, which can't be told from a list without
// items.
inline std::vector<std::string> itemsOf(TarnCefStringList list) {
  std::vector<std::string> items;
  for (size_t i = 0; i < TarnCef_stringListSize(list); ++i)
    items.emplace_back(TarnCef_stringListGetItem(list, static_cast<int32_t>(i)));
  return items;
}
inline std::vector<std::string> itemsOf(const OwnedList& list) { return itemsOf(list.get()); }

// Key -> value pairs of a map, read by the documented loop.
inline std::vector<std::pair<std::string, std::string>> entriesOf(TarnCefStringMap map) {
  std::vector<std::pair<std::string, std::string>> entries;
  // Both strings are reused for every entry; textOf copies their text out before the next round
  // overwrites it.
  auto key = newString();
  auto value = newString();
  // Start has to come first: until then the cursor stands on no entry and IsDone is already true,
  // so the loop would read nothing.
  for (TarnCef_stringMapStart(map); !TarnCef_stringMapIsDone(map); TarnCef_stringMapNext(map)) {
    entries.emplace_back(textOf(TarnCef_stringMapGetKey(map, key.get())),
                         textOf(TarnCef_stringMapGetValue(map, value.get())));
  }
  return entries;
}

inline std::string pluginName(TarnCefPlugin* plugin) {
  auto name = newString();
  return textOf(TarnCef_pluginGetName(plugin, name.get()));
}

// A fresh scene of the scene manager, named after the running test, deleted afterwards.
class SceneExportSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Suite and test name together keep the scenes of different tests apart in the scene manager.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    sceneName = std::string(info->test_suite_name()) + "." + info->name();
    scene = TarnCef_sceneNew(sceneName.c_str(), 0);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the scene
    // without checking it.
    ASSERT_NE(scene, nullptr);
  }
  void TearDown() override {
    // Looked up by name because a test may have deleted the scene itself; the delete is then
    // skipped.
    if (TarnCef_sceneGet(sceneName.c_str())) TarnCef_sceneDelete(scene);
  }

  TarnCefPlugin* newPlugin(const char* name, const char* className) {
    TarnCefPlugin* plugin = TarnCef_sceneNewPlugin(scene, name, className, 0);
    // ASSERT can't be used in a function that returns a value, so after a failure the caller goes
    // on with a null plugin.
    EXPECT_NE(plugin, nullptr) << name;
    return plugin;
  }

  std::string sceneName;
  TarnCefScene* scene = nullptr;
};

}  // namespace TarnCef::testing

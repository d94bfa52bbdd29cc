// Scene and plugin exports of the C interface: the scene manager, plugins of a scene, loads, plugin
// JSON, one plugin's values, validated writes and typed values, with their failure values.
#include "ExportTestHelpers.h"

#include "DebugOutputCapture.h"
#include "RecordingHostEvents.h"
#include "scene/Scene.h"
#include "scene/exports/HandleObjects.h"

#include "plat/testing/ScopedTempFolder.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace TarnCef::testing {
namespace {

// ---- scenes ------------------------------------------------------------------------------------

using SceneManagerExports = SceneExportSceneTest;

TEST_F(SceneManagerExports, ANameIsTakenOnceAndTheFirstSceneStaysActive) {
  const std::string name = sceneName + ".active";
  TarnCefScene* first = TarnCef_sceneNew(name.c_str(), 1);
  ASSERT_NE(first, nullptr);
  // A taken name is refused with null, not answered with the scene that has it, and the refused
  // call must not touch the active scene either.
  EXPECT_EQ(TarnCef_sceneNew(name.c_str(), 1), nullptr);
  EXPECT_EQ(TarnCef_sceneGetActive(), first);
  EXPECT_EQ(TarnCef_sceneGet(name.c_str()), first);

  EXPECT_FALSE(TarnCef_sceneSetActive(nullptr));
  EXPECT_EQ(TarnCef_sceneGetActive(), first) << "a refused call changes nothing";
  EXPECT_TRUE(TarnCef_sceneSetActive(scene));
  EXPECT_EQ(TarnCef_sceneGetActive(), scene);

  // By now first is no longer the active scene, so its deletion has no bearing on the active one.
  // Deleting the fixture's scene afterwards does: the active scene is then null, and no other one
  // moves up.
  EXPECT_TRUE(TarnCef_sceneDelete(first));
  EXPECT_EQ(TarnCef_sceneGet(name.c_str()), nullptr);
  EXPECT_EQ(TarnCef_sceneGetActive(), scene) << "another scene's deletion keeps the active one";
  EXPECT_TRUE(TarnCef_sceneDelete(scene));
  EXPECT_EQ(TarnCef_sceneGetActive(), nullptr);
  EXPECT_FALSE(TarnCef_sceneDelete(nullptr));
}

// A host that still holds a scene it deleted: the pointer is no registered scene any more, so the
// scene calls answer false without reading it, and a new scene of the same name is left alone.
TEST_F(SceneManagerExports, AScenePointerThatOutlivedItsSceneIsRefused) {
  const std::string name = sceneName + ".stale";
  TarnCefScene* stale = TarnCef_sceneNew(name.c_str(), 0);
  ASSERT_NE(stale, nullptr);
  // From here stale points to nothing valid. The test may hand it to the scene calls and compare
  // it, but must not read through it.
  ASSERT_TRUE(TarnCef_sceneDelete(stale));
  // A scene of another name first: where an allocator hands the freed place out again, it gets it.
  const std::string other = sceneName + ".other";
  ASSERT_NE(TarnCef_sceneNew(other.c_str(), 0), nullptr);
  TarnCefScene* fresh = TarnCef_sceneNew(name.c_str(), 0);
  ASSERT_NE(fresh, nullptr);
  // Has to stop the test: if fresh had the same address, the stale pointer would be a registered
  // scene again and the refusals below would prove nothing.
  ASSERT_NE(fresh, stale) << "the freed scene's place was given to the new scene of its name";

  ASSERT_TRUE(TarnCef_sceneSetActive(scene));
  EXPECT_FALSE(TarnCef_sceneSetActive(stale));
  // Shows that the refusal goes by the pointer: finding the scene through its old name would have
  // reached fresh, which has that name now.
  EXPECT_NE(TarnCef_sceneGetActive(), fresh) << "the name's new scene did not become active";
  EXPECT_FALSE(TarnCef_sceneDelete(stale)) << "deleted twice";
  EXPECT_EQ(TarnCef_sceneGet(name.c_str()), fresh) << "the name's new scene stays";
  EXPECT_TRUE(TarnCef_sceneDelete(fresh));
  EXPECT_FALSE(TarnCef_sceneDelete(fresh));
  EXPECT_TRUE(TarnCef_sceneDelete(TarnCef_sceneGet(other.c_str())));
}

// However often scenes are made and deleted, a new scene never lies where a deleted one was: the
// deleted scenes' pointers stay refused for good.
TEST_F(SceneManagerExports, ADeletedScenesPointerIsNeverGivenToALaterScene) {
  const std::string name = sceneName + ".again";
  std::vector<TarnCefScene*> deleted;
  // Each round deletes its scene right before the next one is made, which is when an allocator
  // readily hands the same place out again. Each new pointer is compared with all the earlier
  // ones, 0 + 1 + ... + 99 = 4950 comparisons in all.
  for (int i = 0; i < 100; ++i) {
    TarnCefScene* made = TarnCef_sceneNew(name.c_str(), 0);
    ASSERT_NE(made, nullptr);
    for (TarnCefScene* stale : deleted) ASSERT_NE(made, stale) << "after " << i << " scenes";
    ASSERT_TRUE(TarnCef_sceneDelete(made));
    deleted.push_back(made);
  }
  // A live scene has the name while the hundred old pointers are tried, so a deletion that went by
  // name would remove it and be noticed.
  TarnCefScene* live = TarnCef_sceneNew(name.c_str(), 0);
  for (TarnCefScene* stale : deleted) {
    EXPECT_FALSE(TarnCef_sceneDelete(stale));
    EXPECT_FALSE(TarnCef_sceneSetActive(stale));
  }
  EXPECT_EQ(TarnCef_sceneGet(name.c_str()), live) << "the live scene of the name stays";
  EXPECT_TRUE(TarnCef_sceneDelete(live));
}

TEST_F(SceneManagerExports, ChangesOfTheHostsSceneAreReportedToTheHandlers) {
  // Records the events from here on: making a plugin fires "pluginUpdated", the rename
  // "pluginRenamed", the duplicate "pluginUpdated" again and the deletion "pluginDeleted", four in
  // all.
  ScopedRecordingHostEvents events;
  newPlugin("/a", "LightSphere");
  ASSERT_TRUE(TarnCef_sceneRenamePlugin(scene, "/a", "/b"));
  auto copy = newString();
  // With an empty target name the scene chooses one itself and writes it to copy: the source's
  // name, "#" and a number, here "/b#1".
  ASSERT_TRUE(TarnCef_sceneDuplicatePlugin(scene, "/b", "", copy.get()));
  EXPECT_EQ(textOf(copy), "/b#1");
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, "/b"));
  std::vector<std::string> names;
  for (const auto& event : events.sink.events()) names.push_back(event.name);
  EXPECT_EQ(names, (std::vector<std::string>{"pluginUpdated", "pluginRenamed", "pluginUpdated",
                                             "pluginDeleted"}));
  TarnCef_sceneClear(scene);
  EXPECT_EQ(events.sink.events().size(), 4u) << "clearing fires nothing";
  EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/b#1"), nullptr);
}

// ---- plugins of a scene ------------------------------------------------------------------------

using SceneLocks = SceneExportSceneTest;

// Whether a thread other than the test's can take the scene's lock now.
bool otherThreadCanLock(TarnCefScene* scene) {
  // Filled in by the other thread and read after join(), which orders the two, so a plain bool is
  // enough. The thread is needed because the holder itself can take the lock again.
  bool taken = false;
  std::thread([&] {
    taken = scene->criticalSection().try_lock();
    if (taken) scene->criticalSection().unlock();
  }).join();
  return taken;
}

TEST_F(SceneLocks, AnUnlockGivesBackOnlyALockOfTheSameThread) {
  {
    OwnedSceneIterator walk(TarnCef_sceneBegin(scene));
    // Unlocks without locks: the iterator's hold stays, and so does a lock taken afterwards.
    TarnCef_sceneUnlock(scene);
    // Two unlocks with nothing locked: if they counted against the walk's hold, the scene would be
    // free now.
    TarnCef_sceneUnlock(scene);
    EXPECT_FALSE(otherThreadCanLock(scene)) << "the iterator's hold was given away";
    // One hold by the walk and two locks make three, and there are three unlocks. Only two have a
    // lock to give back; the third is ignored, so the walk's hold remains and the other thread is
    // still refused.
    TarnCef_sceneLock(scene);
    TarnCef_sceneLock(scene);
    for (int i = 0; i < 3; ++i) TarnCef_sceneUnlock(scene);
    EXPECT_FALSE(otherThreadCanLock(scene)) << "the iterator's hold was given away";
  }
  EXPECT_TRUE(otherThreadCanLock(scene)) << "the iterator's end leaves the lock";

  // A lock of this thread is not given back by another thread's unlock.
  TarnCef_sceneLock(scene);
  // join() makes sure the foreign unlock has run before the check. Since that thread has taken no
  // lock, its unlock changes nothing, and this thread must still give back its own.
  std::thread([&] { TarnCef_sceneUnlock(scene); }).join();
  EXPECT_FALSE(otherThreadCanLock(scene));
  TarnCef_sceneUnlock(scene);
  EXPECT_TRUE(otherThreadCanLock(scene));
}

using ScenePluginsOfAScene = SceneExportSceneTest;

TEST_F(ScenePluginsOfAScene, ATakenNameGivesThePluginAnotherName) {
  TarnCefPlugin* first = newPlugin("/light", "LightSphere");
  // The factory does not refuse a taken name: the second plugin is made under another one, so a
  // caller must ask the plugin for its name instead of relying on the one it passed in.
  TarnCefPlugin* second = newPlugin("/light", "LightSphere");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  const std::string used = pluginName(second);
  EXPECT_NE(used, "/light") << "the factory counts on from the wanted name";
  EXPECT_EQ(TarnCef_sceneGetPlugin(scene, used.c_str()), second);
  EXPECT_EQ(TarnCef_sceneNewPlugin(scene, "/x", "NoSuchClass", 0), nullptr);
  auto unique = newString();
  ASSERT_TRUE(TarnCef_sceneGetUniqueName(scene, "/light", unique.get()));
  EXPECT_EQ(textOf(unique), "/light#1");
  unique = newString("preset");
  EXPECT_FALSE(TarnCef_sceneGetUniqueName(scene, "no slash", unique.get()));
  EXPECT_EQ(textOf(unique), "preset");
}

TEST_F(ScenePluginsOfAScene, FindByTypeAppendsInNameOrderOrLeavesTheListAlone) {
  // Made in reverse name order, so the result shows the sorting. The type "light" covers both
  // classes, LightSphere and LightRect.
  newPlugin("/l2", "LightSphere");
  newPlugin("/l1", "LightRect");
  newPlugin("/cam", "CameraPhysical");
  auto list = newList({"kept"});
  // No plugin has this type: the call answers false and the list is left as it was. A hit, below,
  // appends behind what the list already holds.
  EXPECT_FALSE(TarnCef_sceneFindPluginsByType(scene, "material", list.get()));
  EXPECT_EQ(itemsOf(list), std::vector<std::string>{"kept"});
  EXPECT_TRUE(TarnCef_sceneFindPluginsByType(scene, "light", list.get()));
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"kept", "/l1", "/l2"}));
}

TEST_F(ScenePluginsOfAScene, ChildrenUrlsListThePluginAndWhatItReferences) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  newPlugin("/tex", "TexAColorOp");
  newPlugin("/unused", "TexAColorOp");
  auto list = newList({"kept"});
  ASSERT_TRUE(TarnCef_getPluginChildrenUrls(scene, "/light", list.get()));
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"kept", "/light"}));
  // A parameter that holds a plugin's name is what makes the reference; the same call now gives
  // "/tex" as well, while "/unused" stays out.
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, light, "tex", "/tex"));
  TarnCef_stringListClear(list.get());
  ASSERT_TRUE(TarnCef_getPluginChildrenUrls(scene, "/light", list.get()));
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"/light", "/tex"}));
  TarnCef_stringListClear(list.get());
  EXPECT_FALSE(TarnCef_getPluginChildrenUrls(scene, "/missing", list.get()));
  EXPECT_TRUE(itemsOf(list).empty());
}

// ---- loads -------------------------------------------------------------------------------------

using SceneLoads = SceneExportSceneTest;

TEST_F(SceneLoads, JsonLoadsGiveTheMainPluginOrTheReadersMessage) {
  // The 1 sets the loaded plugin's no-export flag, as the read below shows, and the error string
  // may be null.
  TarnCefPlugin* loaded = TarnCef_sceneLoadJSON(
      scene, R"j({"name":"/m","class":"MtlSingleBRDF","params":{"double_sided":"0"}})j", 1,
      nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded, TarnCef_sceneGetPlugin(scene, "/m"));
  EXPECT_TRUE(TarnCef_pluginGetNoExport(loaded));

  // The error string receives the reader's message: the parser's for text that does not parse
  // (which the debugger output gets as well), a sentence for an object without a name.
  auto error = newString("preset");
  {
    // Covers just the one failing load, so the captured output is that call's alone: the same
    // message the error string gets, with a line end added.
    DebugOutputCapture output;
    EXPECT_EQ(TarnCef_sceneLoadJSON(scene, "{not json", 0, error.get()), nullptr);
    EXPECT_EQ(textOf(error), "syntax error at line 1 near: not json");
    EXPECT_EQ(output.text(), "syntax error at line 1 near: not json\r\n");
  }
  EXPECT_EQ(TarnCef_sceneLoadJSON(scene, "{not json", 0, nullptr), nullptr);
  EXPECT_EQ(TarnCef_sceneLoadJSON(scene, R"j({"class":"MtlSingleBRDF"})j", 0, error.get()),
            nullptr);
  EXPECT_EQ(textOf(error), "Invalid/Missing 'name' for parsePluginJson");

  // The first 0 forbids the update to make a missing plugin: "/m" exists and is updated in place,
  // while "/X" further down is refused. Since the record stays the same, a pointer the caller got
  // from the load remains good.
  TarnCefPlugin* updated = TarnCef_sceneUpdateJSON(
      scene, R"j({"name":"/m","class":"MtlSingleBRDF","params":{"double_sided":"1"}})j", 0, 0,
      error.get());
  EXPECT_EQ(updated, loaded) << "an update keeps the record";
  auto value = newString();
  ASSERT_TRUE(TarnCef_pluginGetParam(loaded, "double_sided", value.get()));
  EXPECT_EQ(textOf(value), "1");
  EXPECT_EQ(TarnCef_sceneUpdateJSON(scene, R"j({"name":"/X","class":"MtlSingleBRDF"})j", 0, 0,
                                    error.get()),
            nullptr);
  EXPECT_EQ(textOf(error), "/X doesn't exist in the scene- we can't update it.");
}

// Every load or update that gives no plugin back says why in the error string, in one line.
TEST_F(SceneLoads, JsonLoadsThatReadNoPluginSayWhy) {
  // Texts that fail for different reasons: an empty list or object with no plugin in it, no JSON
  // at all, a value of the wrong kind, a version that is not accepted, and a list whose first
  // object is well formed but is followed by a stray comma.
  const char* const texts[] = {
      "[]",
      "",
      "42",
      "[null]",
      "{}",
      "not json at all",
      R"j({"name":"/v","class":"MtlSingleBRDF","version":9})j",
      R"j([{"name":"/a","class":"MtlSingleBRDF"}, ])j",
  };
  for (const char* text : texts) {
    for (const bool update : {false, true}) {
      // Made anew for each call, so a message left by the call before cannot pass for this one's.
      auto error = newString("preset");
      // The 1 lets the update make a missing plugin, so that a plugin missing from the scene
      // cannot be the reason for null.
      const TarnCefPlugin* read = update ? TarnCef_sceneUpdateJSON(scene, text, 1, 0, error.get())
                                         : TarnCef_sceneLoadJSON(scene, text, 0, error.get());
      EXPECT_EQ(read, nullptr) << text;
      const std::string message = textOf(error);
      EXPECT_NE(message, "preset") << text;
      EXPECT_NE(message, "") << text;
      EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text << ": " << message;
    }
  }
}

// ---- plugin JSON -------------------------------------------------------------------------------

using ScenePluginJson = SceneExportSceneTest;

TEST_F(ScenePluginJson, FullJsonOfAMissingPluginFailsWhateverTheMapHeld) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  newPlugin("/tex", "TexAColorOp");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, light, "tex", "/tex"));
  OwnedMap map(TarnCef_stringMapNew());
  // Put in by hand, so the map is not empty when the failing call comes: an answer drawn from
  // whether the map holds anything would wrongly be true.
  map->entries["/unrelated"] = "{}";
  EXPECT_FALSE(TarnCef_sceneGetPluginFullJSON(scene, "/missing", map.get()));
  EXPECT_EQ(map->entries.size(), 1u);

  // Adds to the map without emptying it, so the foreign entry stays. The three expected entries
  // are "/light", its texture "/tex" and "/unrelated", in name order.
  ASSERT_TRUE(TarnCef_sceneGetPluginFullJSON(scene, "/light", map.get()));
  const auto entries = entriesOf(map.get());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, "/light");
  EXPECT_EQ(entries[1].first, "/tex");
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"/unrelated", "{}"}));
  auto json = newString();
  ASSERT_TRUE(TarnCef_pluginGetJSON(light, json.get()));
  EXPECT_EQ(entries[0].second, textOf(json));

  auto array = newString();
  ASSERT_TRUE(TarnCef_sceneGetPluginFullJSONString(scene, "/light", array.get()));
  // The array runs the other way from the map: "/tex" before "/light". Its elements are the very
  // texts the map holds.
  EXPECT_EQ(textOf(array), "[" + entries[1].second + "," + entries[0].second + "]")
      << "descending name order";
  ASSERT_TRUE(TarnCef_sceneGetPluginJSON(scene, "/light", json.get()));
  EXPECT_EQ(textOf(json), entries[0].second);
  json = newString("preset");
  EXPECT_FALSE(TarnCef_sceneGetPluginJSON(scene, "/missing", json.get()));
  EXPECT_FALSE(TarnCef_sceneGetPluginFullJSONString(scene, "/missing", json.get()));
  EXPECT_EQ(textOf(json), "preset");
}

// ---- one plugin, validated writes --------------------------------------------------------------

using SceneOnePlugin = SceneExportSceneTest;

TEST_F(SceneOnePlugin, RecordFieldsAndTheNoExportFlag) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  auto text = newString();
  EXPECT_EQ(textOf(TarnCef_pluginGetClass(light, text.get())), "LightRect");
  EXPECT_EQ(textOf(TarnCef_pluginGetType(light, text.get())), "light");
  EXPECT_FALSE(TarnCef_pluginGetNoExport(light));
  EXPECT_TRUE(TarnCef_pluginSetNoExport(light, 2)) << "any byte but 0 is true";
  EXPECT_TRUE(TarnCef_pluginGetNoExport(light));
}

TEST_F(SceneOnePlugin, ParametersAndUserDataAreSeparateMaps) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  // User data takes a key the class does not list, while TarnCef_pluginSetParam refuses one, as
  // the "unlisted" case of the next test shows. Asking the parameters for it fails and leaves the
  // string at "preset".
  ASSERT_TRUE(TarnCef_pluginSetUserData(scene, light, "only_user", "u"));
  auto value = newString("preset");
  EXPECT_FALSE(TarnCef_pluginGetParam(light, "only_user", value.get()));
  EXPECT_EQ(textOf(value), "preset");
  EXPECT_TRUE(TarnCef_pluginGetUserData(light, "only_user", value.get()));
  EXPECT_EQ(textOf(value), "u");
}

TEST_F(SceneOnePlugin, SetParamChecksTheValueAgainstTheMetadata) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  struct Case {
    const char* param;
    const char* value;
    bool accepted;
  };
  // The empty text depends on the parameter: it is no number, so "intensity" refuses it, but "tex"
  // accepts it. The good write comes first, so the refused ones must leave "12.5" standing.
  const Case cases[] = {
      {"intensity", "12.5", true}, {"intensity", "bright", false},
      {"intensity", "", false},    {"unlisted", "1", false},
      {"tex", "", true},
  };
  auto value = newString();
  for (const auto& c : cases) {
    ASSERT_TRUE(TarnCef_pluginGetParam(light, "intensity", value.get()));
    const std::string before = textOf(value);
    EXPECT_EQ(TarnCef_pluginSetParam(scene, light, c.param, c.value), c.accepted)
        << c.param << "=" << c.value;
    if (!c.accepted) {
      TarnCef_pluginGetParam(light, "intensity", value.get());
      EXPECT_EQ(textOf(value), before) << c.param << "=" << c.value;
    }
  }
  ASSERT_TRUE(TarnCef_pluginGetParam(light, "intensity", value.get()));
  EXPECT_EQ(textOf(value), "12.5");
}

TEST_F(SceneOnePlugin, SetParamRefreshesTheTextureFrames) {
  TarnCefPlugin* mtl = newPlugin("/mtl", "BRDFTarnMtl");
  // The write goes to the material's user data, and the colour has to arrive in another plugin:
  // the frame "/mtl/diffuse", which lies under the material's name.
  ASSERT_TRUE(TarnCef_pluginSetUserData(scene, mtl, "diffuse_color", "Color(1, 0, 0)"));
  TarnCefPlugin* frame = TarnCef_sceneGetPlugin(scene, "/mtl/diffuse");
  ASSERT_NE(frame, nullptr);
  auto color = newString();
  ASSERT_TRUE(TarnCef_pluginGetParam(frame, "color", color.get()));
  EXPECT_EQ(textOf(color), "Color(1, 0, 0)");
}

// A material's texture-frame link through the C interface, road after road: after each, a write
// on the BRDF leaves its "diffuse" on its own frame, and no missing frame becomes its texture.
TEST_F(SceneOnePlugin, TheFrameLinkFollowsRenamesDeletionsAndCopies) {
  ASSERT_NE(newPlugin("/Mat", "MtlSingleBRDF"), nullptr);
  // One edit and the place of the BRDF after it. The roads run in the order of the table on the
  // same scene, and each starts from the names the one before left: reordering them would break
  // the later lookups.
  struct Road {
    const char* title;
    std::function<bool()> edit;
    const char* brdf;  // where the material's BRDF is afterwards
  };
  auto copyName = newString();
  // The BRDF goes from "/Mat/TarnBRDF" to "/Wall/TarnBRDF" with its material, then to "/Wall/Brdf"
  // by its own rename; the copy has "/Copy/Brdf", and the last road brings the original back.
  const Road roads[] = {
      {"the material renamed", [&] { return TarnCef_sceneRenamePlugin(scene, "/Mat", "/Wall"); },
       "/Wall/TarnBRDF"},
      {"the BRDF renamed",
       [&] { return TarnCef_sceneRenamePlugin(scene, "/Wall/TarnBRDF", "/Wall/Brdf"); },
       "/Wall/Brdf"},
      {"the frame deleted", [&] { return TarnCef_sceneDeletePlugin(scene, "/Wall/Brdf/diffuse"); },
       "/Wall/Brdf"},
      {"the material duplicated",
       [&] { return TarnCef_sceneDuplicatePlugin(scene, "/Wall", "/Copy", copyName.get()); },
       "/Copy/Brdf"},
      {"the renames undone",
       [&] {
         // The BRDF goes first, while its parent is still "/Wall"; with the material renamed
         // first, this path would no longer exist. The && skips the second rename if the first
         // fails.
         return TarnCef_sceneRenamePlugin(scene, "/Wall/Brdf", "/Wall/TarnBRDF") &&
                TarnCef_sceneRenamePlugin(scene, "/Wall", "/Mat");
       },
       "/Mat/TarnBRDF"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.title);
    ASSERT_TRUE(road.edit());
    TarnCefPlugin* brdf = TarnCef_sceneGetPlugin(scene, road.brdf);
    ASSERT_NE(brdf, nullptr);
    // The written parameter is not the link itself; the write is there so that a link left wrong
    // by the edit would show afterwards. After "the frame deleted" the frame has to exist again
    // once this is done, as the last check of the loop asks.
    ASSERT_TRUE(TarnCef_pluginSetParam(scene, brdf, "refract_ior", "1.5"));
    auto link = newString();
    auto texture = newString();
    ASSERT_TRUE(TarnCef_pluginGetParam(brdf, "diffuse", link.get()));
    ASSERT_TRUE(TarnCef_pluginGetUserData(brdf, "diffuse_tex", texture.get()));
    EXPECT_EQ(textOf(link), std::string(road.brdf) + "/diffuse");
    // An empty texture name: a frame that was renamed or deleted must not be taken for a texture
    // assigned to the material.
    EXPECT_EQ(textOf(texture), "");
    EXPECT_NE(TarnCef_sceneGetPlugin(scene, textOf(link).c_str()), nullptr);
  }
}

// ---- typed values ------------------------------------------------------------------------------

using SceneTypedValues = SceneExportSceneTest;

TEST_F(SceneTypedValues, FailedReadsLeaveTheCallersValueAsItWas) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  // Each read names a key whose metadata type does not fit (or a key that is not there).
  struct Case {
    const char* name;
    std::function<bool()> read;
    std::function<bool()> untouched;
  };
  // 7 is the mark in each variable: a failing getter that cleared its output or wrote a default
  // would replace it. For the bool it is also neither 0 nor 1.
  TarnCefBool b = 7;
  int32_t i = 7;
  float f = 7;
  TarnCefColor c{7, 7, 7};
  TarnCefVector v{7, 7, 7};
  TarnCefMatrix m{};
  m.v[0].x = 7;
  TarnCefTransform t{};
  t.offset.z = 7;
  auto list = newList({"kept"});
  // A fit has to be exact: a transform contains a matrix and a vector, yet reading "transform" as
  // either fails. The last argument picks the map: with 1, "intensity" is looked for in the user
  // data, where the light has none. That case shares f with the float case, so it also relies on f
  // being left at 7 there.
  const Case cases[] = {
      {"bool", [&] { return TarnCef_pluginGetTypedValueBool(light, "intensity", &b, 0); },
       [&] { return b == 7; }},
      {"integer", [&] { return TarnCef_pluginGetTypedValueInteger(light, "color", &i, 0); },
       [&] { return i == 7; }},
      {"float", [&] { return TarnCef_pluginGetTypedValueFloat(light, "missing", &f, 0); },
       [&] { return f == 7; }},
      {"color", [&] { return TarnCef_pluginGetTypedValueColor(light, "intensity", &c, 0); },
       [&] { return c.r == 7 && c.g == 7 && c.b == 7; }},
      {"vector", [&] { return TarnCef_pluginGetTypedValueVector(light, "transform", &v, 0); },
       [&] { return v.x == 7 && v.y == 7 && v.z == 7; }},
      {"matrix", [&] { return TarnCef_pluginGetTypedValueMatrix(light, "transform", &m, 0); },
       [&] { return m.v[0].x == 7; }},
      {"transform",
       [&] { return TarnCef_pluginGetTypedValueTransform(camera, "up_vector", &t, 0); },
       [&] { return t.offset.z == 7; }},
      {"list", [&] { return TarnCef_pluginGetTypedValueListPlugin(light, "tex", list.get(), 0); },
       [&] { return itemsOf(list) == std::vector<std::string>{"kept"}; }},
      {"from user data",
       [&] { return TarnCef_pluginGetTypedValueFloat(light, "intensity", &f, 1); },
       [&] { return f == 7; }},
  };
  for (const auto& test : cases) {
    EXPECT_FALSE(test.read()) << test.name;
    EXPECT_TRUE(test.untouched()) << test.name;
  }
}

TEST_F(SceneTypedValues, SettersWriteValueTextsAndGettersReadThemBack) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  const TarnCefColor red{1, 0, 0};
  // The identity matrix with the offset (1, 2, 3). Zeros, ones and small whole numbers come
  // through the text form exactly, which the byte comparison below needs.
  const TarnCefTransform moved{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}};
  const float intensity = 2.5f;
  ASSERT_TRUE(TarnCef_pluginSetTypedValueColor(light, "color", &red, 0));
  ASSERT_TRUE(TarnCef_pluginSetTypedValueTransform(light, "transform", &moved, 0));
  ASSERT_TRUE(TarnCef_pluginSetTypedValueFloat(light, "intensity", &intensity, 0));
  auto text = newString();
  TarnCef_pluginGetParam(light, "color", text.get());
  EXPECT_EQ(textOf(text), "Color(1, 0, 0)");
  TarnCef_pluginGetParam(light, "transform", text.get());
  EXPECT_EQ(
      textOf(text),
      "Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(1, 2, 3))");
  TarnCefTransform back{};
  ASSERT_TRUE(TarnCef_pluginGetTypedValueTransform(light, "transform", &back, 0));
  EXPECT_EQ(std::memcmp(&back, &moved, sizeof back), 0);
  // A setter whose type does not fit, and a parameter that is not there.
  const int32_t one = 1;
  // The types are crossed: a colour for a number, then an integer for a colour. Both are refused,
  // as with the getters.
  EXPECT_FALSE(TarnCef_pluginSetTypedValueColor(light, "intensity", &red, 0));
  EXPECT_FALSE(TarnCef_pluginSetTypedValueInteger(light, "color", &one, 0));
}

// ---- files -------------------------------------------------------------------------------------

using SceneFiles = SceneExportSceneTest;

TEST_F(SceneFiles, FindFileGivesAnOpenablePathAndLeavesTheStringAloneOtherwise) {
  plat::testing::ScopedTempFolder folder;
  const std::string file = folder.file("t.png");
  // The stream is a temporary that ends with this statement, so the file is written and closed
  // before the search.
  std::ofstream(file) << "png";
  auto out = newString("preset");
  TarnCef_sceneFindFile(scene, file.c_str(), nullptr);
  TarnCef_sceneFindFile(scene, "", out.get());
  EXPECT_EQ(textOf(out), "preset") << "an empty path";
  TarnCef_sceneFindFile(scene, file.c_str(), out.get());
  EXPECT_EQ(textOf(out), file);
}

// ---- null arguments ----------------------------------------------------------------------------

TEST_F(SceneExportSceneTest, NullArgumentsGiveTheFailureValueAndChangeNothing) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  // The preset text and the "kept" item are marks that the checks after the table look for.
  auto s = newString("preset");
  auto list = newList({"kept"});
  OwnedMap map(TarnCef_stringMapNew());
  const float f = 1;
  TarnCefColor c{};
  TarnCefBool b = 0;
  TarnCefString str = s.get();
  // Each call must fail; the checks after the table see that nothing changed.
  const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
      {"sceneNew", [&] { return TarnCef_sceneNew(nullptr, 0) == nullptr; }},
      {"sceneGet", [&] { return TarnCef_sceneGet(nullptr) == nullptr; }},
      {"sceneNewPlugin scene",
       [&] { return TarnCef_sceneNewPlugin(nullptr, "/x", "LightRect", 0) == nullptr; }},
      {"sceneNewPlugin class",
       [&] { return TarnCef_sceneNewPlugin(scene, "/x", nullptr, 0) == nullptr; }},
      {"sceneGetPlugin", [&] { return TarnCef_sceneGetPlugin(scene, nullptr) == nullptr; }},
      {"sceneDeletePlugin", [&] { return !TarnCef_sceneDeletePlugin(scene, nullptr); }},
      {"sceneRenamePlugin", [&] { return !TarnCef_sceneRenamePlugin(scene, "/light", nullptr); }},
      {"sceneGetUniqueName", [&] { return !TarnCef_sceneGetUniqueName(scene, "/a", nullptr); }},
      {"sceneDuplicatePlugin",
       [&] { return !TarnCef_sceneDuplicatePlugin(scene, "/light", nullptr, str); }},
      {"sceneFindPluginsByType",
       [&] { return !TarnCef_sceneFindPluginsByType(nullptr, "light", list.get()); }},
      {"getPluginChildrenUrls",
       [&] { return !TarnCef_getPluginChildrenUrls(scene, "/light", nullptr); }},
      {"sceneLoadXml", [&] { return TarnCef_sceneLoadXml(scene, nullptr, 0) == nullptr; }},
      {"sceneLoadJSON", [&] { return TarnCef_sceneLoadJSON(scene, nullptr, 0, str) == nullptr; }},
      {"sceneUpdateJSON",
       [&] { return TarnCef_sceneUpdateJSON(nullptr, "{}", 0, 0, str) == nullptr; }},
      {"sceneGetPluginJSON", [&] { return !TarnCef_sceneGetPluginJSON(scene, nullptr, str); }},
      {"sceneGetPluginFullJSON",
       [&] { return !TarnCef_sceneGetPluginFullJSON(nullptr, "/light", map.get()); }},
      {"pluginGetJSON", [&] { return !TarnCef_pluginGetJSON(nullptr, str); }},
      {"pluginGetName", [&] { return TarnCef_pluginGetName(nullptr, str) == str; }},
      {"pluginGetClass", [&] { return TarnCef_pluginGetClass(light, nullptr) == nullptr; }},
      {"pluginGetNoExport", [&] { return !TarnCef_pluginGetNoExport(nullptr); }},
      {"pluginSetNoExport", [&] { return !TarnCef_pluginSetNoExport(nullptr, 1); }},
      {"pluginGetParam", [&] { return !TarnCef_pluginGetParam(light, nullptr, str); }},
      {"pluginSetParam", [&] { return !TarnCef_pluginSetParam(nullptr, light, "tex", ""); }},
      {"pluginSetUserData", [&] { return !TarnCef_pluginSetUserData(scene, light, "k", nullptr); }},
      {"typed get", [&] { return !TarnCef_pluginGetTypedValueColor(light, "color", nullptr, 0); }},
      {"typed get key", [&] { return !TarnCef_pluginGetTypedValueBool(light, nullptr, &b, 0); }},
      {"typed set", [&] { return !TarnCef_pluginSetTypedValueFloat(nullptr, "intensity", &f, 0); }},
      {"typed set value",
       [&] { return !TarnCef_pluginSetTypedValueColor(light, "color", nullptr, 0); }},
      {"list set", [&] { return !TarnCef_pluginSetTypedValueListPlugin(light, "x", nullptr, 0); }},
      {"sceneSaveTNopt", [&] { return !TarnCef_sceneSaveTNopt(nullptr, "x.tnopt"); }},
      {"sceneLoadTNopt", [&] { return !TarnCef_sceneLoadTNopt(scene, nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_TRUE(call()) << name;
  // These six return nothing, so all that can be seen is that they come back.
  TarnCef_sceneSetPath(nullptr, "p");
  TarnCef_sceneAddSearchPath(scene, nullptr);
  TarnCef_sceneClearSearchPaths(nullptr);
  TarnCef_sceneLock(nullptr);
  TarnCef_sceneUnlock(nullptr);
  TarnCef_sceneClear(nullptr);
  EXPECT_EQ(textOf(s), "preset");
  EXPECT_EQ(itemsOf(list), std::vector<std::string>{"kept"});
  EXPECT_TRUE(map->entries.empty());
  // The refused deletion and rename left the light under its name, as the same record.
  EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/light"), light);
  EXPECT_EQ(c.r, 0);
}

}  // namespace
}  // namespace TarnCef::testing

// Scene and parameter iterators of the C interface: walks in name and key order, the end position,
// copies, null handles, in-place writes, and the scene lock an iterator holds.
#include "ExportTestHelpers.h"

#include "RecordingHostEvents.h"
#include "scene/Scene.h"
#include "scene/exports/HandleObjects.h"

#include <functional>
#include <future>

namespace TarnCef::testing {
namespace {

// Whether another thread can take the scene's lock right now (it is released again at once).
bool lockIsFreeForOtherThreads(TarnCefScene* scene) {
  // Asks from a new thread, because the thread that holds the lock can take it again, so a try on
  // the caller's own thread would succeed and prove nothing. launch::async forces that thread, and
  // get() waits for its answer.
  return std::async(std::launch::async,
                    [scene] {
                      PluginContainer& container = *scene;
                      // Must not wait: the caller may hold the lock and is itself waiting in
                      // get(), so a blocking lock would stop both threads.
                      if (!container.criticalSection().try_lock()) return false;
                      container.criticalSection().unlock();
                      return true;
                    })
      .get();
}

// Names of the scene's plugins in walk order. The loop has no null check, so it fits only a scene
// that nobody changes meanwhile; the tests that change plugins under way write out their own loop.
std::vector<std::string> walkScene(TarnCefScene* scene) {
  std::vector<std::string> names;
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  OwnedSceneIterator end(TarnCef_sceneEnd(scene));
  for (; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()); TarnCef_sceneIteratorNext(it.get()))
    names.push_back(pluginName(TarnCef_sceneIteratorDeref(it.get())));
  return names;
}

// Name=value of every entry, by the documented walk.
std::vector<std::string> walkParams(TarnCefScene* scene, TarnCefPlugin* plugin, bool userData) {
  std::vector<std::string> entries;
  // Begin and end are picked by the same flag: the parameters' end and the user data's end are
  // unequal, so a mixed pair would not meet and the loop would not stop there.
  OwnedParamIterator it(userData ? TarnCef_pluginBeginUserData(scene, plugin)
                                 : TarnCef_pluginBeginParams(scene, plugin));
  OwnedParamIterator end(userData ? TarnCef_pluginEndUserData(scene, plugin)
                                  : TarnCef_pluginEndParams(scene, plugin));
  auto name = newString();
  auto value = newString();
  for (; !TarnCef_paramIteratorIsEqual(it.get(), end.get()); TarnCef_paramIteratorNext(it.get())) {
    entries.push_back(textOf(TarnCef_paramIteratorGetName(it.get(), name.get())) + "=" +
                      textOf(TarnCef_paramIteratorGetValue(it.get(), value.get())));
  }
  return entries;
}

using SceneIterators = SceneExportSceneTest;

TEST_F(SceneIterators, WalkPluginsInByteOrder) {
  EXPECT_TRUE(walkScene(scene).empty());
  // Made in an order that is neither the byte order nor its reverse. Bytes decide: 'B' is 0x42,
  // 'a' 0x61 and 'b' 0x62, so "/B" comes before "/a", where an order that ignores case would put
  // it after.
  for (const char* name : {"/b", "/B", "/a"}) newPlugin(name, "LightSphere");
  EXPECT_EQ(walkScene(scene), (std::vector<std::string>{"/B", "/a", "/b"}));
}

TEST_F(SceneIterators, TheEndPositionStaysAndDereferencesToNull) {
  OwnedSceneIterator begin(TarnCef_sceneBegin(scene));
  OwnedSceneIterator end(TarnCef_sceneEnd(scene));
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(begin.get(), end.get())) << "an empty scene";
  newPlugin("/one", "LightSphere");
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  OwnedSceneIterator end2(TarnCef_sceneEnd(scene));
  EXPECT_FALSE(TarnCef_sceneIteratorIsEqual(it.get(), end2.get()));
  TarnCef_sceneIteratorNext(it.get());
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it.get(), end2.get()));
  TarnCef_sceneIteratorNext(it.get());
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it.get(), end2.get()));
  EXPECT_EQ(TarnCef_sceneIteratorDeref(it.get()), nullptr);
}

TEST_F(SceneIterators, CopiesMoveOnTheirOwn) {
  newPlugin("/a", "LightSphere");
  newPlugin("/b", "LightSphere");
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  OwnedSceneIterator copy(TarnCef_sceneIteratorCopy(it.get()));
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it.get(), copy.get()));
  TarnCef_sceneIteratorNext(copy.get());
  EXPECT_EQ(pluginName(TarnCef_sceneIteratorDeref(it.get())), "/a");
  EXPECT_EQ(pluginName(TarnCef_sceneIteratorDeref(copy.get())), "/b");
}

TEST_F(SceneIterators, NullIteratorsEndEveryLoop) {
  EXPECT_EQ(TarnCef_sceneBegin(nullptr), nullptr);
  EXPECT_EQ(TarnCef_sceneEnd(nullptr), nullptr);
  EXPECT_EQ(TarnCef_sceneIteratorCopy(nullptr), nullptr);
  EXPECT_EQ(TarnCef_sceneIteratorDeref(nullptr), nullptr);
  // Null counts as equal to null and to a real iterator, on either side. The usual loop runs while
  // the two are not equal, so a loop whose begin or end was refused stops before its first step
  // instead of dereferencing null.
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(nullptr, nullptr));
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it.get(), nullptr));
  EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(nullptr, it.get()));
  TarnCef_sceneIteratorNext(nullptr);
  TarnCef_sceneIteratorDelete(nullptr);
}

TEST_F(SceneIterators, HoldTheSceneLockUntilTheLastOneIsDeleted) {
  newPlugin("/a", "LightSphere");
  ASSERT_TRUE(lockIsFreeForOtherThreads(scene));
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  // The copy takes the lock a second time, so two holds must be given back: after the first reset
  // one is left and other threads are still shut out, after the second none.
  OwnedSceneIterator copy(TarnCef_sceneIteratorCopy(it.get()));
  EXPECT_FALSE(lockIsFreeForOtherThreads(scene));
  // The owning thread still calls every scene export.
  EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/a"), nullptr);
  it.reset();
  EXPECT_FALSE(lockIsFreeForOtherThreads(scene)) << "the copy holds the lock once more";
  copy.reset();
  EXPECT_TRUE(lockIsFreeForOtherThreads(scene));
}

TEST_F(SceneIterators, DeletingTheSceneFirstLeavesTheIteratorDeletable) {
  newPlugin("/a", "LightSphere");
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  // Succeeds with an iterator still open. The scene is no longer found by name, yet the iterator
  // needs its lock once more when it is deleted, so the scene's memory must last until then.
  EXPECT_TRUE(TarnCef_sceneDelete(scene));
  EXPECT_EQ(TarnCef_sceneGet(sceneName.c_str()), nullptr);
  it.reset();  // leaves the lock of the scene it kept alive, which goes with it
}

// The thread that walks holds the scene's lock, and may change the scene between two steps.
TEST_F(SceneIterators, AWalkThatDeletesThePluginItStandsOnGoesOnAfterIt) {
  // Two plugins get deleted: "/b", which has a child that goes with it, and "/d", which is the
  // last, so the step after it has only the end to go to.
  for (const char* name : {"/a", "/b", "/b/child", "/c", "/d"}) newPlugin(name, "LightSphere");
  std::vector<std::string> seen;
  OwnedSceneIterator it(TarnCef_sceneBegin(scene));
  OwnedSceneIterator end(TarnCef_sceneEnd(scene));
  for (; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()); TarnCef_sceneIteratorNext(it.get())) {
    const std::string name = pluginName(TarnCef_sceneIteratorDeref(it.get()));
    seen.push_back(name);
    if (name != "/b" && name != "/d") continue;
    OwnedSceneIterator copy(TarnCef_sceneIteratorCopy(it.get()));
    ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, name.c_str()));
    EXPECT_EQ(TarnCef_sceneIteratorDeref(it.get()), nullptr)
        << "no plugin where " << name << " was";
    EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it.get(), copy.get()));
    // The place of a deleted plugin counts as a position of its own, before the end; the loop's
    // Next is what moves on from it, for "/d" to the end.
    EXPECT_FALSE(TarnCef_sceneIteratorIsEqual(it.get(), end.get()))
        << "the place of " << name << " is not the end, even for the last plugin";
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"/a", "/b", "/c", "/d"})) << "the child went with /b";
  EXPECT_EQ(walkScene(scene), (std::vector<std::string>{"/a", "/c"}));
}

TEST_F(SceneIterators, ClearingOrReplacingPluginsMovesIteratorsPastThem) {
  for (const char* name : {"/a", "/b", "/c"}) newPlugin(name, "LightSphere");
  OwnedSceneIterator onA(TarnCef_sceneBegin(scene));
  OwnedSceneIterator onB(TarnCef_sceneIteratorCopy(onA.get()));
  TarnCef_sceneIteratorNext(onB.get());
  OwnedSceneIterator end(TarnCef_sceneEnd(scene));

  // "/b" deleted and made again: the iterator stood on the plugin that went, and goes on after its
  // name.
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, "/b"));
  newPlugin("/b", "LightSphere");
  // The new plugin has the old name, but the iterator is bound to the one that went, so it reads
  // null and does not pick up the newcomer. Its next step looks for the first name after "/b" and
  // finds "/c".
  EXPECT_EQ(TarnCef_sceneIteratorDeref(onB.get()), nullptr);
  TarnCef_sceneIteratorNext(onB.get());
  EXPECT_EQ(pluginName(TarnCef_sceneIteratorDeref(onB.get())), "/c");
  EXPECT_EQ(pluginName(TarnCef_sceneIteratorDeref(onA.get())), "/a") << "untouched by the change";

  // At this point onA is on "/a" and onB on "/c". Clearing takes both plugins away, and as no
  // plugin is left after either place, one step brings each to the end.
  TarnCef_sceneClear(scene);
  for (TarnCefSceneIterator it : {onA.get(), onB.get()}) {
    EXPECT_EQ(TarnCef_sceneIteratorDeref(it), nullptr);
    TarnCef_sceneIteratorNext(it);
    EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(it, end.get()));
    EXPECT_EQ(TarnCef_sceneIteratorDeref(it), nullptr);
  }
}

// A walk whose thread changes the plugin it stands on at every step (or at one step): it goes on
// after the plugin's old place, each other plugin is visited once and a renamed one never again.
// The children of a renamed plugin move with it: to names the walk has passed too, or where it
// still comes, or among plugins it has passed (which it does not visit again).
TEST_F(SceneIterators, AWalkGoesOnAfterThePlaceOfThePluginItsThreadChanges) {
  using Change = std::function<void(TarnCefScene*, const std::string& name)>;
  const auto rename = [](TarnCefScene* s, const std::string& from, const std::string& to) {
    ASSERT_TRUE(TarnCef_sceneRenamePlugin(s, from.c_str(), to.c_str())) << from << " to " << to;
  };
  // "/p..." to "<prefix>..."; other names stay.
  const auto renameTo = [rename](const char* prefix) -> Change {
    // Cuts the first two characters: with the prefix "/a", "/p1/c" becomes "/a1/c". Names that do
    // not begin with "/p" are left alone, which keeps an already renamed child such as "/q1/c"
    // from being renamed again when the walk reaches it.
    return [prefix, rename](TarnCefScene* s, const std::string& name) {
      if (name.compare(0, 2, "/p") == 0) rename(s, name, prefix + name.substr(2));
    };
  };
  const auto only = [](const char* which, Change change) -> Change {
    return [which, change](TarnCefScene* s, const std::string& name) {
      if (name == which) change(s, name);
    };
  };
  const auto andThen = [](Change first, Change second) -> Change {
    // Both get the name read before the step's changes, even if the first has renamed the plugin.
    // In the table the two parts answer to different names, so at most one acts in a step.
    return [first, second](TarnCefScene* s, const std::string& name) {
      first(s, name);
      second(s, name);
    };
  };
  const Change deleteIt = [](TarnCefScene* s, const std::string& name) {
    ASSERT_TRUE(TarnCef_sceneDeletePlugin(s, name.c_str()));
  };
  const Change replaceIt = [](TarnCefScene* s, const std::string& name) {
    // The deletion must come first: with the name still taken, the new plugin would get another
    // name.
    ASSERT_TRUE(TarnCef_sceneDeletePlugin(s, name.c_str()));
    ASSERT_NE(TarnCef_sceneNewPlugin(s, name.c_str(), "LightSphere", 0), nullptr);
  };
  const std::vector<std::string> all{"/p0", "/p1", "/p2", "/p3", "/p4"};
  const std::vector<std::string> nested{"/p0", "/p1", "/p1/c", "/p1/c/d", "/p2"};
  // visited holds the names as read on arrival, before the step's change; after holds what a fresh
  // walk finds at the end. In "one renamed between two later ones", "/p1" becomes "/p21", which
  // sorts between "/p2" and "/p3": it is in after, but the walk passes over it, having visited it
  // under its old name.
  const struct {
    const char* name;
    std::vector<std::string> made;
    // With nested and the prefix "/a", "/p1" becomes "/a1" and takes its children to "/a1/c" and
    // "/a1/c/d", behind the walk. The walk makes a detour to these two and only then goes on to
    // "/p2". With the prefix "/q" they lie ahead instead, so "/p2" comes first and the children
    // follow in their normal place.
    Change change;
    // Byte order settles the "/p-1" case: '-' is 0x2D, '/' 0x2F and '0' 0x30. Renamed to "/p", the
    // plugin sorts before its old name, but its child "/p/c" sorts after "/p-1" and before "/p0",
    // so it still lies ahead of the walk.
    std::vector<std::string> visited;
    // In the case among passed plugins, "/a1/c" lands just before "/a1/x", which the walk has
    // seen: the detour takes the moved child and not its new neighbour.
    std::vector<std::string> after;
  } cases[] = {
      {"each renamed to a later name",
       all,
       renameTo("/q"),
       all,
       {"/q0", "/q1", "/q2", "/q3", "/q4"}},
      {"each renamed to an earlier name",
       all,
       renameTo("/a"),
       all,
       {"/a0", "/a1", "/a2", "/a3", "/a4"}},
      {"one renamed past the others",
       all,
       only("/p1", renameTo("/z")),
       all,
       {"/p0", "/p2", "/p3", "/p4", "/z1"}},
      {"one renamed between two later ones",
       all,
       only("/p1", renameTo("/p2")),
       all,
       {"/p0", "/p2", "/p21", "/p3", "/p4"}},
      {"each deleted", all, deleteIt, all, {}},
      {"each replaced", all, replaceIt, all, all},
      {"the scene cleared at the third",
       all,
       only("/p2", [](TarnCefScene* s, const std::string&) { TarnCef_sceneClear(s); }),
       {"/p0", "/p1", "/p2"},
       {}},
      {"each with its children renamed to a later name",
       nested,
       renameTo("/q"),
       {"/p0", "/p1", "/p2", "/q1/c", "/q1/c/d"},
       {"/q0", "/q1", "/q1/c", "/q1/c/d", "/q2"}},
      {"each with its children renamed to an earlier name",
       nested,
       renameTo("/a"),
       {"/p0", "/p1", "/a1/c", "/a1/c/d", "/p2"},
       {"/a0", "/a1", "/a1/c", "/a1/c/d", "/a2"}},
      {"one renamed among plugins the walk has passed",
       {"/a1/x", "/p0", "/p1", "/p1/c", "/p2"},
       only("/p1", renameTo("/a")),
       {"/a1/x", "/p0", "/p1", "/a1/c", "/p2"},
       {"/a1", "/a1/c", "/a1/x", "/p0", "/p2"}},
      {"one renamed to an earlier name whose children sort after its old name",
       {"/p-1", "/p-1/c", "/p0"},
       only("/p-1", [rename](TarnCefScene* s, const std::string&) { rename(s, "/p-1", "/p"); }),
       {"/p-1", "/p/c", "/p0"},
       {"/p", "/p/c", "/p0"}},
      {"a moved child renamed past the others on its detour",
       nested,
       andThen(only("/p1", renameTo("/a")),
               only("/a1/c", [rename](TarnCefScene* s,
                                      const std::string& name) { rename(s, name, "/z1"); })),
       {"/p0", "/p1", "/a1/c", "/p2", "/z1/d"},
       {"/a1", "/p0", "/p2", "/z1", "/z1/d"}},
      {"a moved child renamed behind the walk again on its detour",
       nested,
       andThen(only("/p1", renameTo("/a")),
               only("/a1/c", [rename](TarnCefScene* s,
                                      const std::string& name) { rename(s, name, "/a0"); })),
       {"/p0", "/p1", "/a1/c", "/a0/d", "/p2"},
       {"/a0", "/a0/d", "/a1", "/p0", "/p2"}},
      {"a moved child deleted on its detour",
       nested,
       andThen(only("/p1", renameTo("/a")), only("/a1/c", deleteIt)),
       {"/p0", "/p1", "/a1/c", "/p2"},
       {"/a1", "/p0", "/p2"}},
  };
  for (const auto& c : cases) {
    TarnCef_sceneClear(scene);
    for (const auto& name : c.made) newPlugin(name.c_str(), "LightSphere");
    std::vector<std::string> visited;
    OwnedSceneIterator it(TarnCef_sceneBegin(scene));
    OwnedSceneIterator end(TarnCef_sceneEnd(scene));
    for (; !TarnCef_sceneIteratorIsEqual(it.get(), end.get());
         TarnCef_sceneIteratorNext(it.get())) {
      TarnCefPlugin* plugin = TarnCef_sceneIteratorDeref(it.get());
      if (!plugin) continue;  // the place of a changed plugin that was the last one
      const std::string name = pluginName(plugin);
      visited.push_back(name);
      // No case expects more visits than it made plugins, so twice that number is reached only by
      // a walk that keeps meeting plugins it has already visited. The bound stops the test instead
      // of letting it run on.
      ASSERT_LE(visited.size(), 2 * c.made.size()) << c.name << ": the walk does not end";
      c.change(scene, name);
      // Asks whether the step changed the plugin: its old name now gives nothing, or another
      // plugin as after a replacement. Steps that leave it alone are not checked here.
      if (TarnCef_sceneGetPlugin(scene, name.c_str()) != plugin) {
        EXPECT_EQ(TarnCef_sceneIteratorDeref(it.get()), nullptr)
            << c.name << ": no plugin where " << name << " was";
      }
    }
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(walkScene(scene), c.after) << c.name;
  }
}

using SceneParamIterators = SceneExportSceneTest;

TEST_F(SceneParamIterators, WalkParametersAndUserDataInKeyOrder) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  EXPECT_EQ(
      walkParams(scene, camera, false),
      (std::vector<std::string>{"ISO=100", "exposure=1", "f_number=8", "shutter_speed=300",
                                "up_vector=Vector(0, 0, 1)", "white_balance=Color(1, 1, 1)"}));
  EXPECT_TRUE(TarnCef_pluginSetUserData(scene, camera, "z", "1"));
  EXPECT_TRUE(TarnCef_pluginSetUserData(scene, camera, "A", "2"));
  EXPECT_EQ(walkParams(scene, camera, true),
            (std::vector<std::string>{"A=2", "exposure_value=14", "z=1"}));
  TarnCefPlugin* light = newPlugin("/light", "LightSphere");
  EXPECT_TRUE(walkParams(scene, light, true).empty()) << "begin and end of no user data meet";
}

TEST_F(SceneParamIterators, SetValueStoresAnyTextWithoutAnEvent) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  ScopedRecordingHostEvents events;
  {
    OwnedParamIterator it(TarnCef_pluginBeginParams(scene, camera));  // "ISO"
    // The iterator writes straight to the value, with no check against the parameter's type,
    // unlike TarnCef_pluginSetParam, which refuses a text that is no number for a numeric
    // parameter.
    TarnCef_paramIteratorSetValue(it.get(), "not a number");
    OwnedParamIterator copy(TarnCef_paramIteratorCopy(it.get()));
    TarnCef_paramIteratorNext(copy.get());
    TarnCef_paramIteratorSetValue(copy.get(), "");
  }
  auto value = newString();
  EXPECT_TRUE(TarnCef_pluginGetParam(camera, "ISO", value.get()));
  EXPECT_EQ(textOf(value), "not a number");
  EXPECT_TRUE(TarnCef_pluginGetParam(camera, "exposure", value.get()));
  EXPECT_EQ(textOf(value), "");
  EXPECT_TRUE(events.sink.events().empty());
}

TEST_F(SceneParamIterators, TheEndPositionReadsAndWritesNothing) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  OwnedParamIterator end(TarnCef_pluginEndParams(scene, camera));
  auto out = newString("preset");
  EXPECT_EQ(TarnCef_paramIteratorGetName(end.get(), out.get()), out.get());
  TarnCef_paramIteratorGetValue(end.get(), out.get());
  EXPECT_EQ(textOf(out), "preset");
  TarnCef_paramIteratorSetValue(end.get(), "x");
  TarnCef_paramIteratorNext(end.get());
  OwnedParamIterator end2(TarnCef_pluginEndParams(scene, camera));
  EXPECT_TRUE(TarnCef_paramIteratorIsEqual(end.get(), end2.get()));
  // The parameters' end is not the user data's.
  OwnedParamIterator userEnd(TarnCef_pluginEndUserData(scene, camera));
  EXPECT_FALSE(TarnCef_paramIteratorIsEqual(end.get(), userEnd.get()));
}

TEST_F(SceneParamIterators, NullArgumentsAndAPluginOfAnotherSceneGiveNull) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  TarnCefScene* other = TarnCef_sceneNew((sceneName + ".other").c_str(), 0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(TarnCef_pluginBeginParams(nullptr, camera), nullptr);
  EXPECT_EQ(TarnCef_pluginEndParams(scene, nullptr), nullptr);
  EXPECT_EQ(TarnCef_pluginBeginUserData(other, camera), nullptr);
  // With no iterator returned, the caller has nothing to delete, so a lock kept by the refused
  // call could not be given back and other threads would stay shut out.
  EXPECT_TRUE(lockIsFreeForOtherThreads(other)) << "a refused iterator holds no lock";
  EXPECT_EQ(TarnCef_paramIteratorCopy(nullptr), nullptr);
  EXPECT_TRUE(TarnCef_paramIteratorIsEqual(nullptr, nullptr));
  auto out = newString("preset");
  EXPECT_EQ(TarnCef_paramIteratorGetName(nullptr, out.get()), out.get());
  EXPECT_EQ(textOf(out), "preset");
  TarnCef_paramIteratorNext(nullptr);
  TarnCef_paramIteratorSetValue(nullptr, "x");
  TarnCef_paramIteratorDelete(nullptr);
  TarnCef_sceneDelete(other);
}

TEST_F(SceneParamIterators, AnIteratorKeepsItsPluginReadableAfterTheDeletion) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  // Stands on "ISO". The scene drops the camera next, and the read still works because the
  // iterator keeps the plugin's record alive; the camera pointer itself is not used again.
  OwnedParamIterator it(TarnCef_pluginBeginParams(scene, camera));
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, "/cam"));
  auto name = newString();
  EXPECT_EQ(textOf(TarnCef_paramIteratorGetName(it.get(), name.get())), "ISO");
}

}  // namespace
}  // namespace TarnCef::testing

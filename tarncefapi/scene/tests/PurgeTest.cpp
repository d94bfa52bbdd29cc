// Purges checked against a plain model: what the plugins outside the set reach, found by following
// every plugin's references from the outside ones (and, for a candidate held under another name,
// from the plugin its own name finds), until nothing new is reached; the rest of the set is deleted
// one plugin after the other, in name order, as deletePlugin deletes (references cleared, children
// with it), and listed by type in the order of the records' identities. Small scenes of named
// shapes (chains, cycles, lists, children, names that share a prefix) and many random ones, each
// with the events on and off.
#include "scene/Scene.h"

#include "RecordingHostEvents.h"
#include "SceneTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TarnCef {
namespace {

using testing::putParam;
using testing::putUserData;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;

struct PluginSpec {
  std::string name;
  std::string className;
  std::string type;
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> userData;
};

SceneRef buildScene(const std::vector<PluginSpec>& plugins) {
  SceneRef scene(new Scene("purge"));
  for (const auto& spec : plugins) {
    Plugin* plugin = scene->newPlugin(spec.className, spec.name, spec.type, false);
    EXPECT_NE(plugin, nullptr) << spec.name;
    if (!plugin) continue;
    for (const auto& [key, value] : spec.params) putParam(*plugin, key, value);
    for (const auto& [key, value] : spec.userData) putUserData(*plugin, key, value);
  }
  return scene;
}

std::string everything(Scene& scene) {
  std::string json;
  scene.getPluginsJson(json);
  return json;
}

// The records of the names the scene holds.
std::vector<Plugin*> recordsOf(Scene& scene, const std::set<std::string>& names) {
  std::vector<Plugin*> records;
  for (const auto& name : names) {
    if (Plugin* record = scene.getPlugin(name)) records.push_back(record);
  }
  return records;
}

// The candidates nothing outside the set reaches, by the model.
std::set<Plugin*> unreachedByModel(Scene& scene, const std::vector<Plugin*>& records) {
  const std::set<Plugin*> candidates(records.begin(), records.end());
  CriticalSectionLock held(scene.criticalSection());
  const auto& map = scene.plugins(held);
  std::set<Plugin*> reached;
  std::vector<Plugin*> pending;
  auto reach = [&](Plugin* plugin) {
    if (reached.insert(plugin).second) pending.push_back(plugin);
  };
  for (const auto& [name, record] : map) {
    if (candidates.count(record.get()) == 0) reach(record.get());
  }
  std::set<Plugin*> followed;
  for (bool more = true; more;) {
    while (!pending.empty()) {
      Plugin* next = pending.back();
      pending.pop_back();
      PluginContainer::PluginList named;
      scene.getReferencedPlugins(held, *next, named);
      for (Plugin* plugin : named) reach(plugin);
    }
    more = false;
    for (Plugin* candidate : candidates) {
      if (reached.count(candidate) == 0 || !followed.insert(candidate).second) continue;
      const auto entry = map.find(candidate->name());
      if (entry != map.end()) reach(entry->second.get());
      more = true;
    }
  }
  std::set<Plugin*> unreached;
  for (Plugin* candidate : candidates) {
    if (reached.count(candidate) == 0) unreached.insert(candidate);
  }
  return unreached;
}

// Builds the scene twice: purges the names in one, and deletes in the other what the model says.
void checkPurge(const std::string& label, const std::function<SceneRef()>& build,
                const std::set<std::string>& names) {
  for (const bool notify : {false, true}) {
    SCOPED_TRACE(label + (notify ? ", with events" : ", without events"));
    SceneRef scene = build();
    const std::vector<Plugin*> records = recordsOf(*scene, names);
    const std::set<Plugin*> unreached = unreachedByModel(*scene, records);

    // Listed by type, each type's names in the order of the records' identities (a set of
    // pointers orders them so); gone from the scene when the scene held them under their names.
    std::map<std::string, std::vector<std::string>> listed;
    std::set<std::string> toDelete;
    for (Plugin* record : unreached) {
      listed[record->type()].push_back(record->name());
      if (scene->getPlugin(record->name()) == record) toDelete.insert(record->name());
    }
    std::vector<RecordedEvent> expectedEvents;
    if (notify) {
      for (const auto& [type, purged] : listed) {
        std::vector<std::string> args{type};
        args.insert(args.end(), purged.begin(), purged.end());
        expectedEvents.push_back({"assetsPurged", args, false});
      }
    }
    SceneRef expected = build();
    for (const auto& name : toDelete) expected->deletePlugin(name, false, true, true);

    ScopedRecordingHostEvents events;
    EXPECT_EQ(scene->purgeByNames(names, notify), !records.empty());
    EXPECT_EQ(testing::pluginNames(*scene), testing::pluginNames(*expected));
    EXPECT_EQ(everything(*scene), everything(*expected));
    EXPECT_EQ(events.sink.events(), expectedEvents);
  }
}

struct PurgeCase {
  std::string label;
  std::vector<PluginSpec> plugins;
  std::set<std::string> names;
};

TEST(ScenePurge, ShapesAgainstTheModel) {
  const std::vector<PurgeCase> cases = {
      {"a chain held from outside",
       {{"/m", "MtlZEMKOR", "material", {{"base_mtl", "/a"}}, {}},
        {"/a", "TexMix", "texture", {{"mix_map", "/b"}}, {}},
        {"/b", "TexMix", "texture", {{"mix_map", "/c"}}, {}},
        {"/c", "TexBitmap", "texture", {}, {}}},
       {"/a", "/b", "/c"}},
      {"a chain nothing outside holds",
       {{"/a", "TexMix", "texture", {{"mix_map", "/b"}}, {}},
        {"/b", "TexMix", "texture", {{"mix_map", "/c"}}, {}},
        {"/c", "UVWGenChannel", "uvwgen", {}, {}},
        {"/z", "TexBitmap", "texture", {}, {}}},
       {"/a", "/b", "/c"}},
      {"a chain through a plugin outside the set",
       {{"/a", "TexMix", "texture", {{"mix_map", "/x"}, {"layers", "List(/c)"}}, {}},
        {"/x", "TexMix", "texture", {{"mix_map", "/b"}}, {}},
        {"/b", "TexBitmap", "texture", {}, {}},
        {"/c", "TexBitmap", "texture", {}, {}}},
       {"/a", "/b", "/c"}},
      {"a cycle of candidates",
       {{"/a", "TexMix", "texture", {{"mix_map", "/b"}}, {}},
        {"/b", "TexMix", "texture", {{"mix_map", "/a"}}, {}},
        {"/m", "MtlSingleBRDF", "material", {{"brdf", "/q"}}, {}}},
       {"/a", "/b"}},
      {"a cycle held from outside",
       {{"/m", "MtlSingleBRDF", "material", {{"brdf", "/b"}}, {}},
        {"/a", "TexMix", "texture", {{"mix_map", "/b"}}, {}},
        {"/b", "TexMix", "texture", {{"mix_map", "/a"}}, {}}},
       {"/a", "/b"}},
      {"a plugin referred to by a kept one and by a purged one",
       {{"/m", "MtlZEMKOR", "material", {{"base_mtl", "/k"}}, {}},
        {"/k", "TexMix", "texture", {{"mix_map", "/shared"}}, {}},
        {"/p", "TexMix", "texture", {{"mix_map", "/shared"}, {"layers", "List(/s,/k)"}}, {}},
        {"/shared", "TexBitmap", "texture", {}, {}},
        {"/s", "TexBitmap", "texture", {}, {}}},
       {"/k", "/p", "/shared", "/s"}},
      {"names that do not exist beside ones that do",
       {{"/a", "TexBitmap", "texture", {}, {}},
        {"/m", "MtlSingleBRDF", "material", {{"brdf", "/a"}}, {}},
        {"/b", "UVWGenChannel", "uvwgen", {}, {}}},
       {"/missing", "/a", "/b", "/b/none"}},
      {"only names that do not exist",
       {{"/a", "TexBitmap", "texture", {}, {}}},
       {"/missing", "/a/none"}},
      {"children go with the purged parent, references to them cleared",
       {{"/t", "TexBitmap", "texture", {}, {}},
        {"/t/c", "TexMix", "texture", {{"mix_map", "/k"}}, {}},
        {"/k", "TexBitmap", "texture", {}, {}},
        {"/m",
         "MtlZEMKOR",
         "material",
         {{"base_mtl", "/t/c"}, {"coat_mtls", "List(/t/c/deeper,/k)"}},
         {}}},
       {"/t", "/k"}},
      {"candidates below candidates",
       {{"/t", "TexBitmap", "texture", {}, {}},
        {"/t/c", "TexBitmap", "texture", {}, {}},
        {"/u", "TexBitmap", "texture", {}, {}},
        {"/u/v", "UVWGenChannel", "uvwgen", {}, {}},
        {"/u/v/w", "TexBitmap", "texture", {}, {}},
        {"/m", "MtlSingleBRDF", "material", {{"brdf", "/t/c"}}, {}}},
       {"/t", "/t/c", "/u", "/u/v/w"}},
      {"a name that shares a prefix without being a child",
       {{"/t", "TexBitmap", "texture", {}, {}},
        {"/t!x", "TexMix", "texture", {{"mix_map", "/t/c"}}, {}},
        {"/t/c", "TexBitmap", "texture", {}, {}},
        {"/t0", "TexBitmap", "texture", {}, {}}},
       {"/t", "/t/c", "/t0"}},
      {"lists, user data and the layered zero",
       {{"/l", "BRDFLayered", "brdf", {{"brdfs", "List(/a,/x,/b)"}}, {}},
        {"/x", "BRDFLayered", "brdf", {{"brdfs", "List(/c,/d)"}}, {}},
        {"/u", "BRDFTarnMtl", "brdf", {}, {{"diffuse_tex", "/e"}, {"opacity_tex", "/d"}}},
        {"/a", "TexBitmap", "texture", {}, {}},
        {"/b", "TexBitmap", "texture", {}, {}},
        {"/c", "TexBitmap", "texture", {}, {}},
        {"/d", "TexBitmap", "texture", {}, {}},
        {"/e", "TexBitmap", "texture", {}, {}},
        {"/f", "UVWGenChannel", "uvwgen", {}, {}}},
       {"/l", "/a", "/b", "/c", "/e", "/f"}},
  };
  for (const auto& one : cases) {
    checkPurge(
        one.label, [&one] { return buildScene(one.plugins); }, one.names);
  }
}

// A record shared into a second scene and renamed by its owner stays under its old name there: a
// reference to that name reaches it, and the reach goes on to the plugin its new name finds. Not
// reached, it stays all the same (it is not held under its own name), its references to what the
// purge takes cleared.
TEST(ScenePurge, ACandidateHeldUnderAnotherNamePassesTheReachOnByItsOwnName) {
  std::vector<SceneRef> owners;
  auto builder = [&owners](const std::string& newName, bool referred) {
    return [&owners, newName, referred] {
      SceneRef owner(new Scene("owner"));
      Plugin* shared = owner->newPlugin("TexMix", "/old", "texture", false);
      putParam(*shared, "layers", "List(/lone,/deep)");
      SceneRef scene =
          buildScene({{"/m", "MtlSingleBRDF", "material", {{"brdf", referred ? "/old" : ""}}, {}},
                      {"/new", "TexMix", "texture", {{"mix_map", "/deep"}}, {}},
                      {"/deep", "TexBitmap", "texture", {}, {}},
                      {"/lone", "TexBitmap", "texture", {}, {}}});
      scene->shareRecord(shared);
      EXPECT_TRUE(owner->renamePlugin("/old", newName, false));
      owners.push_back(owner);
      return scene;
    };
  };
  {
    SceneRef scene = builder("/new", true)();
    ASSERT_EQ(scene->getPlugin("/old")->name(), "/new");
    ASSERT_NE(scene->getPlugin("/new"), scene->getPlugin("/old"));
  }
  checkPurge("the shared record's new name finds nothing here", builder("/gone", true),
             {"/old", "/new", "/deep", "/lone"});
  checkPurge("the shared record's new name finds a candidate here", builder("/new", true),
             {"/old", "/new", "/deep", "/lone"});
  checkPurge("the shared record's new name finds a plugin outside the set", builder("/new", true),
             {"/old", "/deep", "/lone"});
  checkPurge("the shared record not reached", builder("/gone", false),
             {"/old", "/new", "/deep", "/lone"});
}

// A record shared into a second scene under a child's name leaves that scene with the purged
// parent; its owner's scene keeps it as it was, references and all (here one below that parent).
TEST(ScenePurge, ARecordTakenWithItsParentKeepsItsReferences) {
  SceneRef owner(new Scene("owner"));
  Plugin* shared = owner->newPlugin("TexMix", "/t/c", "texture", false);
  putParam(*shared, "mix_map", "/t/gone");
  SceneRef scene = buildScene({{"/t", "TexBitmap", "texture", {}, {}},
                               {"/lone", "TexBitmap", "texture", {}, {}},
                               {"/m", "TexMix", "texture", {{"mix_map", "/lone"}}, {}}});
  scene->shareRecord(shared);
  ASSERT_TRUE(scene->purgeByNames({"/t", "/lone", "/m"}, false));
  EXPECT_TRUE(testing::pluginNames(*scene).empty());
  EXPECT_TRUE(owner->hasPlugin("/t/c"));
  EXPECT_EQ(testing::paramOf(*owner, "/t/c", "mix_map"), "/t/gone");
}

// Random scenes of a few plugins with nested names, references of every form (single, list, user
// data, child paths, names of nothing) and random sets of names.
TEST(ScenePurge, RandomScenesAgainstTheModel) {
  const std::vector<std::string> pool = {"/a",   "/a/b", "/a/b/c", "/a!x", "/ab", "/b",
                                         "/b/a", "/c",   "/c/c",   "/d",   "/e",  "/e/f/g"};
  std::mt19937 random(20261215);
  auto pick = [&random](size_t count) {
    return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, count - 1)(random));
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<PluginSpec> plugins;
    for (const auto& name : pool) {
      if (pick(4) == 0) continue;
      auto target = [&] {
        return pick(8) == 0 ? pool[pick(pool.size())] + "/x" : pool[pick(pool.size())];
      };
      PluginSpec spec{name, "", pick(2) ? "texture" : "brdf", {}, {}};
      switch (pick(4)) {
        case 0:
          spec.className = "TexMix";
          if (pick(3)) spec.params.push_back({"mix_map", target()});
          if (pick(2)) spec.params.push_back({"layers", "List(" + target() + "," + target() + ")"});
          break;
        case 1:
          spec.className = "BRDFLayered";
          spec.params.push_back(
              {"brdfs", "List(" + target() + "," + target() + "," + target() + ")"});
          break;
        case 2:
          spec.className = "BRDFTarnMtl";
          if (pick(2)) spec.params.push_back({"bump_map", target()});
          if (pick(2)) spec.userData.push_back({"diffuse_tex", target()});
          break;
        default:
          spec.className = "UVWGenChannel";
          break;
      }
      plugins.push_back(spec);
    }
    std::set<std::string> names;
    for (const auto& name : pool) {
      if (pick(2)) names.insert(name);
    }
    if (pick(10) == 0) names.insert("/nothing");
    checkPurge(
        "round " + std::to_string(round), [&plugins] { return buildScene(plugins); }, names);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace TarnCef

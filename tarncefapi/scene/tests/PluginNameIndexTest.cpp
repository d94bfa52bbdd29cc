// The name index of a container: the table itself against an ordered map under a long mix of
// inserts and erases, and a scene after every kind of edit, where each name its listing shows must
// be found by name and each name that left must not.
#include "scene/PluginNameIndex.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

TEST(ScenePluginNameIndex, FollowsTheMapThroughInsertsAndErases) {
  // Few distinct names, many operations: the table grows, runs of colliding slots form, and erases
  // in the middle of a run must leave every later name of the run reachable. Entries leave by
  // name and by their identity, in turn; room is made ahead now and then.
  PluginNameIndex::Map map;
  PluginNameIndex index;
  std::mt19937 random(16);
  for (int step = 0; step < 20000; ++step) {
    const std::string name = "/n" + std::to_string(random() % 600);
    const auto entry = map.find(name);
    if (entry == map.end()) {
      index.insert(map.emplace(name, PluginRef()).first);
    } else if (random() % 3 != 0) {
      if (step % 2 == 0) {
        index.erase(name);
      } else {
        index.erase(entry);
      }
      map.erase(entry);
    }
    // Room made ahead moves the entries into a larger table at once.
    if (step % 5003 == 0) index.reserve(map.size() + 700);
    if (step % 997 != 0) continue;
    ASSERT_EQ(index.size(), map.size()) << step;
    for (int i = 0; i < 600; ++i) {
      const std::string probe = "/n" + std::to_string(i);
      const auto* found = index.find(probe);
      const auto expected = map.find(probe);
      if (expected == map.end()) {
        EXPECT_EQ(found, nullptr) << probe << " at step " << step;
      } else {
        ASSERT_NE(found, nullptr) << probe << " at step " << step;
        EXPECT_EQ(*found, expected) << probe;
      }
    }
  }
  index.erase("/never");
  // An entry of another map is never indexed here: nothing leaves.
  PluginNameIndex::Map other;
  const size_t before = index.size();
  index.erase(other.emplace("/n1", PluginRef()).first);
  EXPECT_EQ(index.size(), before);
  index.clear();
  EXPECT_EQ(index.find("/n1"), nullptr);
}

// Every listed name found by name with its own record; every name once seen and not listed
// unknown.
void expectLookupsMatchListing(Scene& scene, const std::set<std::string>& seen) {
  CriticalSectionLock held(scene.criticalSection());
  std::set<std::string> listed;
  for (const auto& [name, record] : scene.plugins(held)) {
    listed.insert(name);
    EXPECT_EQ(scene.getPlugin(name), record.get()) << name;
    EXPECT_NE(scene.findEntry(held, name), scene.plugins(held).end()) << name;
  }
  for (const auto& name : seen) {
    if (listed.count(name) != 0) continue;
    EXPECT_FALSE(scene.hasPlugin(name)) << name;
    EXPECT_EQ(scene.findEntry(held, name), scene.plugins(held).end()) << name;
  }
}

TEST(ScenePluginNameIndex, LookupsFollowEveryEdit) {
  SceneRef scene(new Scene("index"));
  std::set<std::string> seen;
  const auto check = [&](const char* edit) {
    SCOPED_TRACE(edit);
    for (const auto& name : testing::pluginNames(*scene)) seen.insert(name);
    expectLookupsMatchListing(*scene, seen);
  };
  for (const char* name : {"/a", "/a/x", "/a/x/y", "/b", "/c", "/t1", "/t2"})
    ASSERT_NE(scene->newPlugin("TexBitmap", name, "texture", false), nullptr);
  testing::putParam(*scene->newPlugin("MtlSingleBRDF", "/m", "material", false), "brdf", "/t1");
  std::string made;
  ASSERT_TRUE(scene->createPlugin("TexBitmap", "", made, false, false, true));
  check("creations");

  ASSERT_TRUE(scene->renamePlugin("/a", "/z", false));
  check("a rename that moves children");
  ASSERT_TRUE(scene->renamePlugin("/z/x", "/w", false));
  EXPECT_FALSE(scene->renamePlugin("/w", "/b", false));
  check("a child renamed out of its parent, and a refused rename");
  ASSERT_TRUE(scene->duplicatePlugin("/b", "", made, false));
  check("a duplicate");
  ASSERT_TRUE(scene->deletePlugin("/c", false, true, true));
  check("a deletion");
  ASSERT_TRUE(scene->purgeByNames({"/t1", "/t2"}, false));
  check("a purge");
  std::string json;
  ASSERT_TRUE(scene->getPluginJson("/b", json));
  std::string mainName;
  ASSERT_TRUE(scene->loadJson("[" + json + "]", mainName, false, false));
  check("a JSON load merged through a helper scene");

  SceneRef preview(new Scene("shared"));
  preview->shareRecord(PluginRef(scene->getPlugin("/b")));
  preview->shareRecord(PluginRef(scene->getPlugin("/m")));
  preview->shareRecord(PluginRef(scene->getPlugin("/b")));
  EXPECT_EQ(testing::pluginNames(*preview), (std::vector<std::string>{"/b", "/m"}));
  expectLookupsMatchListing(*preview, seen);

  ASSERT_TRUE(scene->deleteByType("texture", false));
  check("deleteByType");
  scene->clear();
  check("clear");
  ASSERT_NE(scene->newPlugin("TexBitmap", "/b", "texture", false), nullptr);
  check("a name used again after clear");
}

}  // namespace
}  // namespace TarnCef

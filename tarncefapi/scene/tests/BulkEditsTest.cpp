// Edits of many plugins at once: deleteByType and the purges clear the references to everything
// they delete exactly as deleting the same plugins one after the other does, and the factory's
// numbered names take the smallest free number again once a numbered plugin is gone.
#include "scene/ErasedNames.h"
#include "scene/PluginMarks.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::putParam;
using testing::putUserData;

// Textures "/t0".."/t3" (the first with a child), a plugin "/t10" of another type that only shares
// a prefix with "/t1", and users that refer to them, alone, through child paths, in lists (also in
// a BRDFLayered, whose cleared items read "0") and from user data.
SceneRef texturesWithUsers() {
  SceneRef scene(new Scene("bulk"));
  for (const char* name : {"/t0", "/t0/sub", "/t1", "/t2", "/t3"})
    scene->newPlugin("TexBitmap", name, "texture", false);
  scene->newPlugin("TexBitmap", "/t10", "other", false);
  putParam(*scene->newPlugin("MtlSingleBRDF", "/m1", "material", false), "brdf", "/t1");
  putParam(*scene->newPlugin("MtlSingleBRDF", "/m2", "material", false), "brdf", "/t0/sub/x");
  putParam(*scene->newPlugin("MtlSingleBRDF", "/m3", "material", false), "brdf", "/t10");
  putParam(*scene->newPlugin("BRDFLayered", "/layers", "brdf", false), "brdfs",
           "List(/t2,/m1,/t0/sub,/t10,/t3)");
  putParam(*scene->newPlugin("MtlZEMKOR", "/coats", "material", false), "coat_mtls",
           "List(/t3,/m2,/t1)");
  putUserData(*scene->newPlugin("BRDFTarnMtl", "/user", "brdf", false), "diffuse_tex", "/t2");
  return scene;
}

std::string everything(Scene& scene) {
  std::string json;
  scene.getPluginsJson(json);
  return json;
}

TEST(SceneBulkEdits, DeleteByTypeClearsReferencesAsOneByOne) {
  SceneRef expected = texturesWithUsers();
  for (const char* name : {"/t0", "/t1", "/t2", "/t3"})
    ASSERT_TRUE(expected->deletePlugin(name, false, true, true)) << name;
  ASSERT_EQ(testing::pluginNames(*expected),
            (std::vector<std::string>{"/coats", "/layers", "/m1", "/m2", "/m3", "/t10", "/user"}));
  EXPECT_EQ(testing::paramOf(*expected, "/layers", "brdfs"), "List(0,/m1,0,/t10,0)");
  EXPECT_EQ(testing::paramOf(*expected, "/m3", "brdf"), "/t10");
  EXPECT_EQ(testing::paramOf(*expected, "/coats", "coat_mtls"), "List(/m2)");

  SceneRef scene = texturesWithUsers();
  ASSERT_TRUE(scene->deleteByType("texture", false));
  EXPECT_EQ(everything(*scene), everything(*expected));
}

TEST(SceneBulkEdits, ReferencesWrittenAgainAfterABulkDeletionAreClearedAgain) {
  // Users that name one texture alone (once, twice in a list, from two keys) have it cleared
  // without being read again; the same names written anew, to textures made anew, are found by
  // the next deletion, whether in bulk or one by one.
  auto build = [](Scene& scene) {
    for (const char* name : {"/t1", "/t2"}) scene.newPlugin("TexBitmap", name, "texture", false);
  };
  auto refer = [](Scene& scene) {
    putParam(*scene.getPlugin("/m1"), "brdf", "/t1");
    putParam(*scene.getPlugin("/coats"), "coat_mtls", "List(/t2,/t2)");
    putParam(*scene.getPlugin("/both"), "base_mtl", "/t1");
    putParam(*scene.getPlugin("/both"), "coat_mtls", "List(/t1)");
  };
  SceneRef scene(new Scene("again"));
  scene->newPlugin("MtlSingleBRDF", "/m1", "material", false);
  scene->newPlugin("MtlZEMKOR", "/coats", "material", false);
  scene->newPlugin("MtlZEMKOR", "/both", "material", false);
  build(*scene);
  refer(*scene);
  ASSERT_TRUE(scene->deleteByType("texture", false));
  const std::string cleared = everything(*scene);
  EXPECT_EQ(testing::paramOf(*scene, "/m1", "brdf"), "");
  EXPECT_EQ(testing::paramOf(*scene, "/both", "base_mtl"), "");

  for (int round = 0; round < 2; ++round) {
    build(*scene);
    refer(*scene);
    if (round == 0) {
      ASSERT_TRUE(scene->deleteByType("texture", false));
    } else {
      for (const char* name : {"/t1", "/t2"})
        ASSERT_TRUE(scene->deletePlugin(name, false, true, true)) << name;
    }
    EXPECT_EQ(everything(*scene), cleared) << "round " << round;
  }
}

TEST(SceneBulkEdits, PurgeClearsReferencesToTheChildrenItTakes) {
  // "/t0" goes with its child "/t0/sub" (no candidate itself), which "/keeper" refers to; "/t1"
  // stays because "/keeper" refers to it.
  auto build = [] {
    SceneRef scene(new Scene("purge"));
    for (const char* name : {"/t0", "/t0/sub", "/t1", "/t2"})
      scene->newPlugin("TexBitmap", name, "texture", false);
    putParam(*scene->getPlugin("/t2"), "uvwgen", "/t0");
    putParam(*scene->newPlugin("BRDFLayered", "/keeper", "brdf", false), "brdfs",
             "List(/t0/sub,/t1,/t0/sub/deeper)");
    return scene;
  };
  SceneRef expected = build();
  for (const char* name : {"/t0", "/t2"}) expected->deletePlugin(name, false, true, true);

  SceneRef scene = build();
  ASSERT_TRUE(scene->purgeByNames({"/t0", "/t1", "/t2"}, false));
  EXPECT_EQ(testing::pluginNames(*scene), (std::vector<std::string>{"/keeper", "/t1"}));
  EXPECT_EQ(testing::paramOf(*scene, "/keeper", "brdfs"), "List(0,/t1,0)");
  EXPECT_EQ(everything(*scene), everything(*expected));
}

TEST(SceneBulkEdits, PurgeTakesOnlyTheCandidatesThisSceneHolds) {
  // A record of another scene under a name this scene also holds is listed, but this scene's own
  // record of that name stays; a candidate reached through a remaining plugin stays too.
  SceneRef other(new Scene("other"));
  Plugin* foreign = other->newPlugin("TexBitmap", "/shared", "texture", false);
  SceneRef scene(new Scene("purge"));
  scene->newPlugin("TexBitmap", "/shared", "texture", false);
  Plugin* lone = scene->newPlugin("TexBitmap", "/lone", "texture", false);
  Plugin* used = scene->newPlugin("TexBitmap", "/used", "texture", false);
  putParam(*scene->newPlugin("MtlSingleBRDF", "/m", "material", false), "brdf", "/used");
  ASSERT_TRUE(scene->purgeUnreferenced({foreign, lone, used}, false));
  EXPECT_EQ(testing::pluginNames(*scene), (std::vector<std::string>{"/m", "/shared", "/used"}));
  EXPECT_TRUE(other->hasPlugin("/shared"));
}

TEST(SceneBulkEdits, ErasedNamesCoverTheNamesAndWhatLiesBelowThem) {
  // Enough names that the table's probes run into one another, one of them twice.
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("/n" + std::to_string(i));
  names.push_back("/n7");
  const ErasedNames erased(names);
  for (const auto& name : names) EXPECT_TRUE(erased.contains(name)) << name;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/n0", true},       {"/n2999", true}, {"/n3000", false}, {"/n", false},
      {"", false},         {"/n1/x", true},  {"/n1/x/y", true}, {"/n10x", false},
      {"/nope/n1", false}, {"n1", false},    {"/n1/", true},    {"/x/n1", false}};
  for (const auto& [value, covered] : cases) EXPECT_EQ(erased.coversValue(value), covered) << value;
  const std::vector<std::string> none;
  EXPECT_FALSE(ErasedNames(none).coversValue("/n1"));
}

TEST(SceneBulkEdits, PluginMarksHoldEachRecordOnceAsTheyGrow) {
  std::deque<Plugin> records;
  for (int i = 0; i < 5000; ++i)
    records.emplace_back("TexBitmap", "/t" + std::to_string(i), "texture", false, nullptr);
  PluginMarks marks(4);
  for (size_t i = 0; i < records.size(); i += 2) EXPECT_TRUE(marks.insert(&records[i]).second);
  EXPECT_FALSE(marks.insert(&records[10]).second);
  EXPECT_EQ(marks.size(), 2500u);
  for (size_t i = 0; i < records.size(); ++i)
    ASSERT_EQ(marks.count(&records[i]), i % 2 == 0 ? 1u : 0u) << i;
}

TEST(SceneBulkEdits, NumberedNamesTakeTheSmallestFreeNumber) {
  SceneRef scene(new Scene("names"));
  auto unnamed = [&scene](const char* className, const std::string& wanted = std::string()) {
    std::string made;
    EXPECT_TRUE(scene->createPlugin(className, wanted, made, false, false, true));
    return made;
  };
  for (const char* expected : {"/TexBitmap", "/TexBitmap1", "/TexBitmap2", "/TexBitmap3"})
    EXPECT_EQ(unnamed("TexBitmap"), expected);

  ASSERT_TRUE(scene->deletePlugin("/TexBitmap2", false, false, false));
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap2") << "a deleted number is free again";
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap4");

  ASSERT_TRUE(scene->renamePlugin("/TexBitmap1", "/Elsewhere", false));
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap1") << "a number renamed away is free again";
  ASSERT_TRUE(scene->renamePlugin("/Elsewhere", "/TexBitmap5", false));
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap6") << "a number renamed in is taken";

  // A base that ends in a digit numbers after it; "/Mat2" + "1" is not "/Mat" + "21".
  EXPECT_EQ(unnamed("TexBitmap", "/Mat2"), "/Mat2");
  EXPECT_EQ(unnamed("TexBitmap", "/Mat2"), "/Mat21");
  EXPECT_EQ(unnamed("TexBitmap", "/Mat"), "/Mat");
  ASSERT_TRUE(scene->deletePlugin("/Mat21", false, false, false));
  EXPECT_EQ(unnamed("TexBitmap", "/Mat"), "/Mat1");
  EXPECT_EQ(unnamed("TexBitmap", "/Mat2"), "/Mat21");

  scene->clear();
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap") << "an emptied scene starts again";
  EXPECT_EQ(unnamed("TexBitmap"), "/TexBitmap1");
}

}  // namespace
}  // namespace TarnCef

// The merge of a reader's helper scene into its target: unique top-level names in create mode,
// records kept or replaced in update mode, and the choice of the main plugin.
#include "scene/HelperScene.h"
#include "scene/PluginMeta.h"

#include "SceneTestHelpers.h"

#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

#include <random>

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::pluginNames;
using testing::replaceMaps;
using testing::ScopedRecordingHostEvents;
using testing::userDataOf;

// Checks how mergeHelperScene moves a helper scene's plugins into a target scene, and how
// pickMainPluginName then finds the one plugin that no other in a set of names leads up to. The
// fixture gives each test an empty target and an empty helper. Tests fill them with add, run the
// merge, and read the result back from the target by name, owner, params and user data. The last
// tests hold pickMainPluginName against a plain dependency-map version on random scenes, and run
// it on a long chain.
class SceneHelperSceneTest : public ::testing::Test {
 protected:
  // The name must be new to the scene, because newPlugin returns null for a taken one. The result
  // is a raw pointer, so a test that expects the record to leave its scene takes a PluginRef of
  // its own.
  static Plugin* add(Scene& scene, const std::string& className, const std::string& name,
                     TextMap params, TextMap userData = {}) {
    Plugin* plugin = scene.newPlugin(className, name, "t", false);
    EXPECT_NE(plugin, nullptr) << name;
    replaceMaps(*plugin, params, userData);
    return plugin;
  }

  // Besides listing the names, this checks that each map key matches its record's name and that
  // the record's owner is the target, so every comparison of names also covers those links after a
  // merge.
  std::vector<std::string> targetNames() {
    std::vector<std::string> all;
    CriticalSectionLock held(target->criticalSection());
    for (const auto& [name, plugin] : target->plugins(held)) {
      EXPECT_EQ(plugin->name(), name);
      EXPECT_EQ(plugin->owner(), target.get()) << name;
      all.push_back(name);
    }
    return all;
  }

  // Declared before the scenes, so it is set up first and torn down last, and recording covers
  // their whole life.
  ScopedRecordingHostEvents events;
  SceneRef target{new Scene("target")};
  SceneRef helper{new HelperScene("helper")};
};

// Only /Mat clashes at the top level, so it becomes /Mat#1 and its child moves along to
// /Mat#1/TarnBRDF. References in all the helper's plugins must follow, including those inside a
// List(...) text.
TEST_F(SceneHelperSceneTest, CreateModeRenamesClashingTopLevelPlugins) {
  Plugin* old = add(*target, "MtlSingleBRDF", "/Mat", {{"brdf", "/Mat/TarnBRDF"}});
  add(*target, "BRDFTarnMtl", "/Mat/TarnBRDF", {});
  add(*helper, "MtlSingleBRDF", "/Mat", {{"brdf", "/Mat/TarnBRDF"}});
  add(*helper, "BRDFTarnMtl", "/Mat/TarnBRDF", {{"bump_map", "/Tex"}});
  add(*helper, "MtlZEMKOR", "/Other", {{"coat_mtls", "List(/Mat,/Mat/TarnBRDF)"}});
  add(*helper, "TexBitmap", "/Tex", {});

  std::string mainName = "/Mat";
  std::set<std::string> topLevel;
  ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, &topLevel, false));
  EXPECT_EQ(mainName, "/Mat#1");
  EXPECT_EQ(topLevel, (std::set<std::string>{"/Mat#1", "/Other", "/Tex"}));
  // The list is in string order: '#' sorts before '/', so /Mat#1/TarnBRDF comes ahead of
  // /Mat/TarnBRDF.
  EXPECT_EQ(targetNames(), (std::vector<std::string>{"/Mat", "/Mat#1", "/Mat#1/TarnBRDF",
                                                     "/Mat/TarnBRDF", "/Other", "/Tex"}));
  EXPECT_EQ(target->getPlugin("/Mat"), old);
  EXPECT_EQ(paramsOf(*target->getPlugin("/Mat#1")).at("brdf"), "/Mat#1/TarnBRDF");
  EXPECT_EQ(paramsOf(*target->getPlugin("/Other")).at("coat_mtls"), "List(/Mat#1,/Mat#1/TarnBRDF)");
  EXPECT_EQ(paramsOf(*target->getPlugin("/Mat#1/TarnBRDF")).at("bump_map"), "/Tex");
  EXPECT_TRUE(pluginNames(*helper).empty());

  EXPECT_TRUE(events.sink.events().empty()) << "the merge fires nothing";
  EXPECT_TRUE(events.renames.renames().empty()) << "renames in a helper scene stay private";

  // /Other lists /Mat#1 and /Mat#1/TarnBRDF, and the latter refers to /Tex. That rules out /Mat#1
  // and /Tex and leaves /Other, although /Tex is reached only through a child that is not in
  // topLevel.
  EXPECT_TRUE(pickMainPluginName(*target, topLevel, mainName)) << "/Other uses the others";
  EXPECT_EQ(mainName, "/Other");
}

// The main name may be a child. It is not renamed for a clash of its own but takes the new prefix
// of its parent. Passing null for the top-level set is allowed.
TEST_F(SceneHelperSceneTest, TheMainNameFollowsItsParentsRename) {
  add(*target, "MtlSingleBRDF", "/Mat", {});
  add(*helper, "MtlSingleBRDF", "/Mat", {});
  add(*helper, "BRDFTarnMtl", "/Mat/TarnBRDF", {});
  std::string mainName = "/Mat/TarnBRDF";
  ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, nullptr, false));
  EXPECT_EQ(mainName, "/Mat#1/TarnBRDF");
}

// /Mat must be renamed because the target holds it, but the numbered name /Mat#1 is already
// another plugin of the helper. The merge then returns false before anything reaches the target,
// and mainName keeps its value.
TEST_F(SceneHelperSceneTest, AFailedRenameLeavesTheTargetAlone) {
  add(*target, "MtlSingleBRDF", "/Mat", {});
  add(*helper, "MtlSingleBRDF", "/Mat", {});
  add(*helper, "MtlSingleBRDF", "/Mat#1", {});
  std::string mainName = "/Mat";
  EXPECT_FALSE(mergeHelperScene(*target, *helper, mainName, nullptr, false));
  EXPECT_EQ(targetNames(), (std::vector<std::string>{"/Mat"}));
  EXPECT_EQ(mainName, "/Mat");
}

// Keys are merged one by one: brdf exists only in the old record and stays, double_sided goes from
// 0 to 1, and allow_negative_colors is added. User data merges the same way, and the no-export
// flag comes from the helper's plugin.
TEST_F(SceneHelperSceneTest, UpdateModeKeepsTheRecordAndItsOldKeys) {
  Plugin* old = add(*target, "MtlSingleBRDF", "/Mat", {{"brdf", "/b"}, {"double_sided", "0"}},
                    {{"thumbnail", "t"}});
  // Keeps the record alive even if the merge were to replace it, so the checks on old below never
  // read a destroyed plugin.
  PluginRef held(old);
  add(*helper, "MtlSingleBRDF", "/Mat", {{"double_sided", "1"}, {"allow_negative_colors", "1"}},
      {{"note", "n"}});
  helper->getPlugin("/Mat")->setNoExport(true);

  std::string mainName = "/Mat";
  std::set<std::string> topLevel;
  ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, &topLevel, true));
  EXPECT_EQ(target->getPlugin("/Mat"), old) << "pointers the host holds stay valid";
  EXPECT_EQ(old->owner(), target.get());
  EXPECT_EQ(paramsOf(*old),
            (TextMap{{"allow_negative_colors", "1"}, {"brdf", "/b"}, {"double_sided", "1"}}));
  EXPECT_EQ(userDataOf(*old), (TextMap{{"note", "n"}, {"thumbnail", "t"}}));
  EXPECT_TRUE(old->noExport());
  EXPECT_EQ(topLevel, (std::set<std::string>{"/Mat"}));
}

// A record is kept only while its class stays the same. Here the class differs, so /Mat gets a new
// record and the old one's whole subtree goes with it, down to /Mat/TarnBRDF/tex. Only the
// helper's own child /Mat/tex is there afterwards.
TEST_F(SceneHelperSceneTest, UpdateModeReplacesAPluginWhoseClassChanged) {
  Plugin* old = add(*target, "MtlSingleBRDF", "/Mat", {{"brdf", "/Mat/TarnBRDF"}});
  // Needed because old->owner() is read after the target has let go of the record.
  PluginRef held(old);
  add(*target, "BRDFTarnMtl", "/Mat/TarnBRDF", {});
  add(*target, "TexBitmap", "/Mat/TarnBRDF/tex", {});
  add(*helper, "MtlZEMKOR", "/Mat", {{"coat_mtls", "List()"}});
  add(*helper, "TexBitmap", "/Mat/tex", {});

  std::string mainName = "/Mat";
  ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, nullptr, true));
  EXPECT_EQ(targetNames(), (std::vector<std::string>{"/Mat", "/Mat/tex"}));
  EXPECT_EQ(target->getPlugin("/Mat")->className(), "MtlZEMKOR");
  EXPECT_EQ(old->owner(), nullptr) << "the old record left the target";
}

// Neither scene has a /Mat, so the clash is between two children without a parent. Such a name is
// not made unique: the target's record stays, but its params are replaced, so label disappears
// where update mode would have kept it.
TEST_F(SceneHelperSceneTest, CreateModeOverAnOrphanChildKeepsItsRecord) {
  Plugin* orphan = add(*target, "BRDFTarnMtl", "/Mat/TarnBRDF", {{"label", "old"}});
  add(*helper, "BRDFTarnMtl", "/Mat/TarnBRDF", {{"fresnel", "1"}});
  std::string mainName = "/Mat/TarnBRDF";
  ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, nullptr, false));
  EXPECT_EQ(target->getPlugin("/Mat/TarnBRDF"), orphan);
  EXPECT_EQ(paramsOf(*orphan), (TextMap{{"fresnel", "1"}}))
      << "create mode takes the new values only";
}

TEST_F(SceneHelperSceneTest, IntoAnEmptyTargetTheRecordsMoveAsRead) {
  for (const bool updateMode : {false, true}) {
    // The same helper merged into an empty scene and into one that holds another plugin.
    for (const bool emptyTarget : {true, false}) {
      const std::string mode = std::string(updateMode ? "update" : "create") +
                               (emptyTarget ? " mode, empty target" : " mode, a plugin there");
      // The merge empties the helper and fills the target, so each of the four passes needs a new
      // pair.
      target = SceneRef(new Scene("target"));
      helper = SceneRef(new HelperScene("helper"));
      if (!emptyTarget) add(*target, "TexBitmap", "/Other", {});
      Plugin* mat = add(*helper, "MtlSingleBRDF", "/Mat", {{"brdf", "/Mat/TarnBRDF"}});
      Plugin* brdf = add(*helper, "BRDFTarnMtl", "/Mat/TarnBRDF", {{"bump_map", "/Tex1"}});
      add(*helper, "TexBitmap", "/Tex", {});
      add(*helper, "TexBitmap", "/Tex1", {});
      // Asked before /Tex2 exists, so the helper has already worked out a free number that the
      // next line makes out of date. After the merge the target must still answer /Tex3.
      ASSERT_EQ(helper->firstFreeNumberedName("/Tex"), "/Tex2") << mode;
      add(*helper, "TexBitmap", "/Tex2", {});

      std::string mainName = "/Mat";
      std::set<std::string> topLevel;
      ASSERT_TRUE(mergeHelperScene(*target, *helper, mainName, &topLevel, updateMode)) << mode;
      EXPECT_EQ(mainName, "/Mat") << mode;
      EXPECT_EQ(topLevel, (std::set<std::string>{"/Mat", "/Tex", "/Tex1", "/Tex2"})) << mode;
      std::vector<std::string> expected{"/Mat", "/Mat/TarnBRDF", "/Tex", "/Tex1", "/Tex2"};
      // /Other sorts after the two /Mat names and before /Tex, hence position 2.
      if (!emptyTarget) expected.insert(expected.begin() + 2, "/Other");
      EXPECT_EQ(targetNames(), expected) << mode << ": every record owned by the target";
      EXPECT_EQ(target->getPlugin("/Mat"), mat) << mode << ": the records themselves moved";
      EXPECT_EQ(target->getPlugin("/Mat/TarnBRDF"), brdf) << mode;
      EXPECT_EQ(paramsOf(*brdf).at("bump_map"), "/Tex1") << mode;
      EXPECT_TRUE(pluginNames(*helper).empty()) << mode;
      EXPECT_FALSE(helper->hasPlugin("/Mat")) << mode;

      // The target goes on as any scene: its index, its numbering and its deletions.
      EXPECT_EQ(target->newPlugin("TexBitmap", "/Tex", "t", false), nullptr) << mode;
      EXPECT_EQ(target->firstFreeNumberedName("/Tex"), "/Tex3") << mode;
      // Deleting /Tex1 opens a gap below /Tex2, and the next free name must drop from /Tex3 back
      // to /Tex1.
      EXPECT_TRUE(target->deletePlugin("/Tex1", false, false, false)) << mode;
      EXPECT_EQ(target->firstFreeNumberedName("/Tex"), "/Tex1") << mode;
      EXPECT_FALSE(target->hasPlugin("/Tex1")) << mode;
      EXPECT_TRUE(target->hasPlugin("/Tex2")) << mode;
      // And the helper, emptied, takes plugins of its own without touching the target.
      add(*helper, "TexBitmap", "/Tex", {});
      EXPECT_NE(helper->getPlugin("/Tex"), target->getPlugin("/Tex")) << mode;
      EXPECT_EQ(helper->getPlugin("/Tex")->owner(), helper.get()) << mode;
    }
  }
}

TEST_F(SceneHelperSceneTest, PickMainPluginName) {
  // /a leads to /b, /c stands alone, and /x and /y refer to each other. So {/a, /b} leaves only
  // /a, while {/a, /b, /c} leaves both /a and /c and gives no main name.
  add(*target, "MtlSingleBRDF", "/a", {{"brdf", "/b"}});
  add(*target, "MtlSingleBRDF", "/b", {});
  add(*target, "MtlSingleBRDF", "/c", {});
  add(*target, "MtlSingleBRDF", "/x", {{"brdf", "/y"}});
  add(*target, "MtlSingleBRDF", "/y", {{"brdf", "/x"}});
  const struct {
    std::set<std::string> names;
    std::string main;  // empty: none found, the main name is kept
  } cases[] = {
      {{"/c"}, "/c"},
      {{"/a", "/b"}, "/a"},
      {{"/b", "/c"}, ""},
      {{"/a", "/b", "/c"}, ""},
      {{"/x", "/y"}, "/x"},  // a cycle: the first name wins
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::string mainName = "kept";
    EXPECT_EQ(pickMainPluginName(*target, c.names, mainName), !c.main.empty());
    EXPECT_EQ(mainName, c.main.empty() ? "kept" : c.main);
  }
}

// The main name as the names' dependency maps give it, one map per name in ascending order.
bool mainNameByDependencyMaps(PluginContainer& target, const std::set<std::string>& names,
                              std::string& mainName) {
  // A lone name wins without being looked up, so it need not exist in the target.
  if (names.size() == 1) {
    mainName = *names.begin();
    return true;
  }
  std::set<std::string> candidates = names;
  for (const auto& name : names) {
    Plugin* record = target.getPlugin(name);
    const ClassSummary* summary = record ? getClassSummary(record->className()) : nullptr;
    // A record whose class is unknown or has no reference keys cannot rule anything out. A name
    // without a record is not skipped here.
    if (record && (!summary || !summary->hasReferenceKeys)) continue;
    std::map<std::string, PluginRef> dependencies;
    target.collectDependencyMap(name, dependencies);
    for (const auto& entry : dependencies) {
      // In a cycle a name can turn up in its own map, and it must not rule itself out.
      if (entry.first != name) candidates.erase(entry.first);
    }
    // Tested after each name rather than once at the end. With /x and /y in a cycle, /x strikes
    // out /y and wins at once; going on would let /y strike out /x and leave nothing.
    if (candidates.size() == 1) {
      mainName = *candidates.begin();
      return true;
    }
  }
  return false;
}

TEST_F(SceneHelperSceneTest, PickMainPluginNameAgreesWithTheDependencyMapsOnRandomScenes) {
  // Plugins referring to others at random (cycles, plugins outside the set, plugins without
  // reference keys, names of the set the target lacks), and sets of names drawn from them.
  std::mt19937 random(20261214);
  for (int round = 0; round < 300; ++round) {
    SceneRef scene(new Scene("random"));
    const int count = 2 + static_cast<int>(random() % 12);
    auto nameOf = [](int i) { return "/p" + std::to_string(i); };
    for (int i = 0; i < count; ++i) {
      if (random() % 6 == 0) {
        add(*scene, "TexBitmap", nameOf(i), {});
        continue;
      }
      std::string list;
      for (int links = static_cast<int>(random() % 3); links > 0; --links) {
        // Drawing from count + 1 numbers sometimes yields /p followed by count itself, a plugin
        // that is never added, so some references lead nowhere.
        list += (list.empty() ? "" : ",") + nameOf(static_cast<int>(random() % (count + 1)));
      }
      add(*scene, "MtlZEMKOR", nameOf(i), {{"coat_mtls", "List(" + list + ")"}});
    }
    for (int draw = 0; draw < 4; ++draw) {
      std::set<std::string> names;
      // Running up to and including count can also put that absent name into the set.
      for (int i = 0; i <= count; ++i) {
        if (random() % 2 == 0) names.insert(nameOf(i));
      }
      // Both start from the same text, so the comparison also shows that the name is left
      // untouched when none is found.
      std::string expected = "kept", actual = "kept";
      const bool expectedFound = mainNameByDependencyMaps(*scene, names, expected);
      const bool found = pickMainPluginName(*scene, names, actual);
      ASSERT_EQ(found, expectedFound) << "round " << round << " draw " << draw;
      ASSERT_EQ(actual, expected) << "round " << round << " draw " << draw;
    }
  }
}

TEST_F(SceneHelperSceneTest, PickMainPluginNameFollowsALongChainOnce) {
  // Each plugin refers to the next, the names running against the references: every name's
  // dependency map holds the rest of the chain.
  const int count = 5000;
  // Zero padding makes string order equal number order, so the names are visited from the chain's
  // far end: /c00000 refers to nothing, and /c04999 is the only one that rules out all the rest.
  // Full maps for every name would hold about 12.5 million entries in total.
  auto nameOf = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "/c%05d", i);
    return std::string(text);
  };
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string next = i > 0 ? nameOf(i - 1) : std::string();
    add(*target, "MtlSingleBRDF", nameOf(i), {{"brdf", next}});
    names.insert(nameOf(i));
  }
  std::string mainName = "kept";
  EXPECT_TRUE(pickMainPluginName(*target, names, mainName));
  EXPECT_EQ(mainName, nameOf(count - 1));
}

}  // namespace
}  // namespace TarnCef

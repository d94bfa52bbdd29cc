// References between plugins: prefix swaps and their rewrite on rename and deletion, unique names
// by the "#<n>" rule, and duplication of a plugin with the plugins below it.
#include "scene/PluginReferences.h"
#include "scene/Scene.h"
#include "scene/UniqueNames.h"

#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::putParam;
using testing::putUserData;
using testing::RecordedEvent;
using testing::replaceMaps;
using testing::ScopedRecordingHostEvents;
using testing::userDataOf;

// Table tests call the free string helpers directly, while fixture tests build a small in-memory
// scene and then compare its parameters, names and recorded host events. SceneReferencesTest gives
// each test its own scene and event sink, and SceneDuplicateTest starts from a material with
// plugins below and beside it. References are plain strings that hold another plugin's name, alone
// or inside "List(...)", so the tests check the exact text left after a change. Failing calls are
// checked for what they must leave alone: the out parameter, the set of names and the event list.
TEST(SceneSwapNamePrefix, Table) {
  const struct {
    std::string value, oldName, newName, result;
    bool changed;
  } cases[] = {
      {"/a", "/a", "/b", "/b", true},
      {"/a/x", "/a", "/b", "/b/x", true},
      {"/a/x/y", "/a", "/b/c", "/b/c/x/y", true},
      {"/ab", "/a", "/b", "/ab", false},
      {"/b", "/a", "/b", "/b", false},
      {"", "/a", "/b", "", false},
      {"/x/a", "/a", "/b", "/x/a", false},
      // A deletion clears the name and every child path of it alike.
      {"/a", "/a", "", "", true},
      {"/a/x", "/a", "", "", true},
      {"/ab", "/a", "", "/ab", false},
  };
  for (const auto& c : cases) {
    std::string value = c.value;
    // The swap edits its argument in place, so it works on a copy and the messages can still show
    // the original. A match must end at the end of the value or at a slash: "/a/x/y" keeps "/x/y"
    // and becomes "/b/c/x/y", while "/ab" is left alone.
    EXPECT_EQ(swapNamePrefix(value, c.oldName, c.newName), c.changed)
        << c.value << " " << c.oldName;
    EXPECT_EQ(value, c.result) << c.value << " " << c.oldName << " -> " << c.newName;
  }
}

TEST(SceneCompareKeys, OrdersAsTheMapDoes) {
  // The first bytes settle most pairs; equal first bytes, empty keys and bytes above 0x7f must
  // order byte-wise (unsigned), as the map's keys do.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"", "a"},
      {"a", ""},
      {std::string("\0", 1), ""},
      {std::string("\0a", 2), std::string("\0b", 2)},
      {"\xff", "a"},
      {"a", "\xc3\xa9"},
      {"brdf", "brdf"},
      {"brdf", "brdfs"},
      {"brdfs", "brdf"},
      {"allow_negative_colors", "brdf"},
      {"thumbnail", "brdf"},
  };
  // Only the sign of a comparison has meaning, so 5 and 1 both become 1 before the two results are
  // compared.
  auto sign = [](int order) { return (order > 0) - (order < 0); };
  for (const auto& [a, b] : cases) {
    EXPECT_EQ(sign(compareKeys(a, b)), sign(a.compare(b)))
        << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
  }
}

class SceneReferencesTest : public ::testing::Test {
 protected:
  // The plugin ends up with exactly the given parameters and with empty user data.
  Plugin* add(const std::string& className, const std::string& name, TextMap params = {}) {
    Plugin* plugin = scene->newPlugin(className, name, "t", false);
    EXPECT_NE(plugin, nullptr) << name;
    replaceMaps(*plugin, params, {});
    return plugin;
  }

  std::vector<std::string> names() { return testing::pluginNames(*scene); }

  std::string param(const std::string& plugin, const std::string& key) {
    return testing::paramOf(*scene, plugin, key);
  }

  // Declared before the scene, so the sink is installed before the scene is made and removed only
  // after the scene reference is released.
  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("references")};
};

TEST_F(SceneReferencesTest, DeletionRewritesListsAndLayers) {
  add("TexBitmap", "/tex");
  add("TexBitmap", "/tex/sub");
  add("BRDFLayered", "/layered",
      {{"brdfs", "List(/tex,/other,/tex/sub)"}, {"weights", "List(/tex)"}});
  add("MtlZEMKOR", "/coat", {{"coat_mtls", "List(/tex,/other,/tex/sub)"}, {"base_mtl", "/tex"}});
  // No plugin is called "/tex/ghost", but the name lies below the deleted one, so the reference is
  // cleared by its path and not by whether a plugin was found.
  add("BRDFTarnMtl", "/brdf", {{"bump_map", "/tex/ghost"}, {"label", "/tex"}});

  ASSERT_TRUE(scene->deletePlugin("/tex", false, true, true));
  EXPECT_EQ(param("/layered", "brdfs"), "List(0,/other,0)") << "a removed layer leaves 0";
  EXPECT_EQ(param("/layered", "weights"), "List(0)");
  // Unlike the layer list above, this list closes up: two of its three entries go without leaving
  // a 0.
  EXPECT_EQ(param("/coat", "coat_mtls"), "List(/other)");
  EXPECT_EQ(param("/coat", "base_mtl"), "");
  EXPECT_EQ(param("/brdf", "bump_map"), "") << "a child path is cleared, not turned into /sub";
  EXPECT_EQ(param("/brdf", "label"), "/tex") << "a string is no reference";
}

TEST_F(SceneReferencesTest, CopyPluginRenamed) {
  Plugin* source = add("MtlSingleBRDF", "/a", {{"brdf", "/a/b"}, {"double_sided", "1"}});
  putUserData(*source, "thumbnail", "x");
  add("BRDFTarnMtl", "/a/b", {{"bump_map", "/shared"}});
  add("TexBitmap", "/shared");

  CriticalSectionLock held(scene->criticalSection());
  std::string made = "untouched";
  // True with the name unchanged means the plugin was skipped, which callers must tell apart from
  // a failure.
  ASSERT_TRUE(copyPluginRenamed(held, *scene, *scene->getPlugin("/shared"), "/a", "/c", made));
  EXPECT_EQ(made, "untouched") << "outside the prefix: nothing copied";

  ASSERT_TRUE(copyPluginRenamed(held, *scene, *source, "/a", "/c", made));
  EXPECT_EQ(made, "/c");
  const Plugin* copy = scene->getPlugin("/c");
  EXPECT_NE(copy, source);
  // The reference already reads "/c/b" although that plugin is only made by the next copy: the
  // rewrite goes by prefix and does not need its target to exist.
  EXPECT_EQ(paramsOf(*copy), (TextMap{{"brdf", "/c/b"}, {"double_sided", "1"}}));
  EXPECT_EQ(userDataOf(*copy), (TextMap{{"thumbnail", "x"}}));
  EXPECT_EQ(param("/a", "brdf"), "/a/b") << "the source is untouched";

  ASSERT_TRUE(copyPluginRenamed(held, *scene, *scene->getPlugin("/a/b"), "/a", "/c", made));
  EXPECT_EQ(param("/c/b", "bump_map"), "/shared");
  EXPECT_FALSE(copyPluginRenamed(held, *scene, *source, "/a", "/c", made))
      << "the copy's name is taken";
}

// Each plugin names the next one, as a crafted file can make them: the walks follow the chain to
// its end without a nested call per link, which would run out of stack long before.
TEST_F(SceneReferencesTest, ALongChainOfReferencesIsWalkedToItsEnd) {
  const size_t length = 100000;
  for (size_t i = 0; i < length; ++i) {
    // The last link gets an empty reference, which ends the chain.
    const std::string next = i + 1 < length ? "/c" + std::to_string(i + 1) : std::string();
    add("TexMix", "/c" + std::to_string(i), {{"mix_map", next}});
  }
  PluginContainer::PluginList dependencies;
  scene->getDependencies("/c0", dependencies);
  // The starting plugin counts among its own dependencies, hence the full length.
  EXPECT_EQ(dependencies.size(), length);
  std::map<std::string, PluginRef> map;
  scene->collectDependencyMap("/c1", map);
  // Starting one link later gives 99999 entries, with "/c1" itself among them. References are
  // followed forward only, so "/c0", which names "/c1", stays out.
  EXPECT_EQ(map.size(), length - 1);
  EXPECT_EQ(map.count("/c0"), 0u);
  // Every other link still reaches the end of the chain: only the head is unreferenced.
  EXPECT_TRUE(scene->purgeByNames({"/c0", "/c5"}, false));
  EXPECT_FALSE(scene->hasPlugin("/c0"));
  // "/c4" is outside the purged set and still names "/c5", so only "/c0" goes.
  EXPECT_TRUE(scene->hasPlugin("/c5"));
  EXPECT_EQ(names().size(), length - 1);
}

TEST(SceneSplitTrailingNumber, Table) {
  const struct {
    std::string name, base;
    int number;
  } cases[] = {
      {"/mat", "/mat", -1},        {"/mat5", "/mat", 5},
      {"/mat#5", "/mat", 5},       {"/mat#", "/mat", -1},
      {"/m##5", "/m#", 5},         {"/a1b2", "/a1b", 2},
      {"/x-3", "/x-", 3},          {"123", "", -1},
      {"/n99999999999", "/n", -1},  // too large for an int: the number is left alone
  };
  for (const auto& c : cases) {
    int number = -1;
    // At most one "#" is taken off with the digits, so "/m##5" keeps "/m#". A dash belongs to the
    // base, which makes "/x-3" number 3 and not -3. Where no number is reported, it is -1.
    EXPECT_EQ(splitTrailingNumber(c.name, number), c.base) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
}

TEST_F(SceneReferencesTest, UniqueNames) {
  // These taken names force the counting: "/mat" tries 1, finds it taken and gets 2, while "/mat5"
  // counts on from its own 5 to "/mat#6". The largest int is there to show that counting goes past
  // it.
  for (const char* name : {"/mat", "/mat#1", "/mat5", "/mat#", "/x#2147483647", "/a_b"})
    add("TexBitmap", name);
  const struct {
    std::string wanted;
    std::string unique;  // empty: refused
  } cases[] = {
      {"/free", "/free"},
      {"/mat", "/mat#2"},
      {"/mat#1", "/mat#2"},
      {"/mat5", "/mat#6"},
      {"/mat#", "/mat#2"},
      {"/a:b", "/a_b#1"},
      {"/x#2147483647", "/x#2147483648"},
      {"mat", ""},
      {"/", ""},
      {"", ""},
      {"/bad\xE9", ""},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    // A refused name must leave the out parameter alone. "/a:b" is first turned into "/a_b", and
    // since that is taken it gets "#1". The refused names lack the leading slash, have nothing
    // after it, or end in an incomplete UTF-8 sequence.
    EXPECT_EQ(getUniqueName(*scene, c.wanted, out), !c.unique.empty()) << c.wanted;
    EXPECT_EQ(out, c.unique.empty() ? "untouched" : c.unique) << c.wanted;
  }
}

class SceneDuplicateTest : public SceneReferencesTest {
 protected:
  // "/mat" reaches its child and, through it, "/bitmap" outside the family. "/mat/unreferenced"
  // lies below "/mat" but nothing names it, which separates being a child from being a dependency.
  void SetUp() override {
    add("MtlSingleBRDF", "/mat", {{"brdf", "/mat/TarnBRDF"}});
    add("BRDFTarnMtl", "/mat/TarnBRDF", {{"bump_map", "/bitmap"}});
    add("TexBitmap", "/bitmap");
    add("TexBitmap", "/mat/unreferenced");
  }
};

TEST_F(SceneDuplicateTest, CopiesTheFamilyAndSharesTheRest) {
  std::string made;
  // An empty target name asks for a unique one derived from the source.
  ASSERT_TRUE(scene->duplicatePlugin("/mat", "", made, true));
  EXPECT_EQ(made, "/mat#1");
  EXPECT_EQ(names(), (std::vector<std::string>{"/bitmap", "/mat", "/mat#1", "/mat#1/TarnBRDF",
                                               "/mat/TarnBRDF", "/mat/unreferenced"}))
      << "only what the source depends on is copied";
  EXPECT_EQ(param("/mat#1", "brdf"), "/mat#1/TarnBRDF");
  EXPECT_EQ(param("/mat#1/TarnBRDF", "bump_map"), "/bitmap");
  EXPECT_EQ(param("/mat", "brdf"), "/mat/TarnBRDF");
  // One event covers the whole duplication and names only the new top plugin, not the child copied
  // with it.
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginUpdated", {"/mat#1"}, false}}));

  ASSERT_TRUE(scene->duplicatePlugin("/mat", "", made, false));
  EXPECT_EQ(made, "/mat#2");
  ASSERT_TRUE(scene->duplicatePlugin("/mat", "/copy", made, false));
  EXPECT_EQ(made, "/copy");
  EXPECT_EQ(param("/copy", "brdf"), "/copy/TarnBRDF");
  // Still the one event from the first call: the last argument was false in the two later ones.
  EXPECT_EQ(events.sink.events().size(), 1u);
}

TEST_F(SceneDuplicateTest, CyclesThroughTheSourceEnd) {
  // The child now refers back to its parent, so the walk has to stop at a plugin it has already
  // met, and the copied child must point at the copied parent.
  putParam(*scene->getPlugin("/mat/TarnBRDF"), "bump_map", "/mat");
  std::string made;
  ASSERT_TRUE(scene->duplicatePlugin("/mat", "", made, false));
  EXPECT_EQ(param("/mat#1/TarnBRDF", "bump_map"), "/mat#1");
  EXPECT_EQ(param("/mat#1", "brdf"), "/mat#1/TarnBRDF");
}

TEST_F(SceneDuplicateTest, AFailedCopyLeavesNothingBehind) {
  // The child's copy would land on a plugin that is already there.
  add("TexBitmap", "/mat#1/TarnBRDF");
  const auto before = names();
  std::string made = "untouched";
  // "/mat#1" itself is free, so the name is accepted and the clash only shows at the child. No
  // "/mat#1" may remain afterwards.
  EXPECT_FALSE(scene->duplicatePlugin("/mat", "", made, true));
  EXPECT_EQ(names(), before);
  EXPECT_EQ(made, "untouched");
  EXPECT_TRUE(events.sink.events().empty());
}

TEST_F(SceneDuplicateTest, AMissingSourceOrABadNameCopiesNothing) {
  const auto before = names();
  std::string made = "untouched";
  EXPECT_FALSE(scene->duplicatePlugin("/ghost", "", made, true));
  EXPECT_FALSE(scene->duplicatePlugin("/mat", "no-slash", made, true));
  EXPECT_EQ(names(), before);
  EXPECT_EQ(made, "untouched");
  EXPECT_TRUE(events.sink.events().empty());
}

}  // namespace
}  // namespace TarnCef

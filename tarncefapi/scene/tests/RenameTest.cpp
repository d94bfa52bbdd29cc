// Renaming a plugin in a scene: its children move with it, references follow, and the names that
// would break the scene are refused.
#include "scene/Scene.h"

#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::putParam;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;

// Runs renamePlugin on a small scene and compares plugin names, parameter texts and recorded
// reports with what the rename should leave. SetUp builds the scene afresh for each test without
// notifying, so the recorders hold just what the test itself causes. names() and param() read the
// result back. Two listeners are told apart: the event sink hears a rename when the last argument
// is true, while the rename observer hears it either way.
class SceneRenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    putParam(*scene->newPlugin("MtlSingleBRDF", "/a", "material", false), "brdf", "/a/b");
    scene->newPlugin("BRDFTarnMtl", "/a/b", "brdf", false);
    scene->newPlugin("TexBitmap", "/a/b/c", "texture", false);
    // "/ab" begins with the letters of "/a" without being its child. A rename that matched bare
    // prefixes would drag it, and its value "/ab/x", along with "/a".
    putParam(*scene->newPlugin("MtlSingleBRDF", "/ab", "material", false), "brdf", "/ab/x");
    putParam(*scene->newPlugin("MtlZEMKOR", "/z", "material", false), "coat_mtls",
             "List(/a,/a/b/c,/ab)");
  }

  // Returns the keys in the container's order, which the expected lists rely on: '/' sorts before
  // letters, so "/a/b" comes before "/ab".
  std::vector<std::string> names() {
    std::vector<std::string> all;
    CriticalSectionLock held(scene->criticalSection());
    for (const auto& [name, plugin] : scene->plugins(held)) {
      EXPECT_EQ(plugin->name(), name) << "record and key agree";
      all.push_back(name);
    }
    return all;
  }

  std::string param(const std::string& plugin, const std::string& key) {
    return testing::paramOf(*scene, plugin, key);
  }

  // Declared before the scene, so it is constructed first and destroyed after the scene's
  // reference.
  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("rename")};
};

TEST_F(SceneRenameTest, ChildrenMoveAndReferencesFollow) {
  Plugin* a = scene->getPlugin("/a");
  ASSERT_TRUE(scene->renamePlugin("/a", "/x", true));
  EXPECT_EQ(names(), (std::vector<std::string>{"/ab", "/x", "/x/b", "/x/b/c", "/z"}));
  EXPECT_EQ(scene->getPlugin("/x"), a) << "the record itself is re-keyed";
  EXPECT_EQ(param("/x", "brdf"), "/x/b");
  EXPECT_EQ(param("/z", "coat_mtls"), "List(/x,/x/b/c,/ab)");
  EXPECT_EQ(param("/ab", "brdf"), "/ab/x");
  // Three records move, yet there is one event, and it names the root of the family; listeners
  // have to derive the children's new names themselves.
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginRenamed", {"/a", "/x"}, false}}));
  EXPECT_EQ(events.renames.renames(),
            (std::vector<std::pair<std::string, std::string>>{{"/a", "/x"}}));
}

TEST_F(SceneRenameTest, TheObserverHearsRenamesWithoutNotify) {
  ASSERT_TRUE(scene->renamePlugin("/a/b", "/b", false));
  EXPECT_EQ(names(), (std::vector<std::string>{"/a", "/ab", "/b", "/b/c", "/z"}));
  EXPECT_EQ(param("/a", "brdf"), "/b");
  EXPECT_TRUE(events.sink.events().empty());
  EXPECT_EQ(events.renames.renames().size(), 1u);
}

TEST_F(SceneRenameTest, NewNameIsSanitized) {
  ASSERT_TRUE(scene->renamePlugin("/ab", "/n:1", true));
  EXPECT_TRUE(scene->hasPlugin("/n_1"));
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginRenamed", {"/ab", "/n_1"}, false}}));
}

// No record is called "/ghost", so nothing is re-keyed, but values below that name are still
// rewritten. A true result therefore does not prove that a plugin moved.
TEST_F(SceneRenameTest, AnUnknownOldNameStillRewritesAndReports) {
  putParam(*scene->getPlugin("/ab"), "brdf", "/ghost/child");
  ASSERT_TRUE(scene->renamePlugin("/ghost", "/spirit", true));
  EXPECT_EQ(param("/ab", "brdf"), "/spirit/child");
  EXPECT_EQ(events.sink.events().size(), 1u);
}

TEST_F(SceneRenameTest, AChildMayMoveOntoTheOldNameOfAnother) {
  // Renaming "/a/b" to the free "/a" moves "/a/b/b" onto "/a/b": the name that one moving record
  // leaves is taken by another, which is no clash.
  scene->newPlugin("TexBitmap", "/a/b/b", "texture", false);
  putParam(*scene->getPlugin("/ab"), "brdf", "/a/b/b");
  ASSERT_TRUE(scene->deletePlugin("/a", false, false, false));
  ASSERT_TRUE(scene->renamePlugin("/a/b", "/a", true));
  EXPECT_EQ(names(), (std::vector<std::string>{"/a", "/a/b", "/a/c", "/ab", "/z"}));
  EXPECT_EQ(scene->getPlugin("/a/b")->className(), "TexBitmap") << "the former /a/b/b";
  EXPECT_EQ(scene->getPlugin("/a")->className(), "BRDFTarnMtl") << "the former /a/b";
  // Each value is rewritten once: "/a/b/b" becomes "/a/b". A second pass would match "/a/b" again
  // and end at "/a".
  EXPECT_EQ(param("/ab", "brdf"), "/a/b");
  // The first entry "/a" was left behind when that plugin was deleted with its flags false, and
  // now names the former "/a/b". "/a/b/c" became "/a/c".
  EXPECT_EQ(param("/z", "coat_mtls"), "List(/a,/a/c,/ab)");
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginRenamed", {"/a/b", "/a"}, false}}));
}

TEST_F(SceneRenameTest, TheOldNameMayBeTheRecordsOwnName) {
  Plugin* a = scene->getPlugin("/a");
  // The argument comes from the record being re-keyed, so the rename must still know "/a" after
  // the record's own name has become "/x".
  ASSERT_TRUE(scene->renamePlugin(a->name(), "/x", true));
  EXPECT_EQ(a->name(), "/x");
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"pluginRenamed", {"/a", "/x"}, false}}));
  EXPECT_EQ(events.renames.renames(),
            (std::vector<std::pair<std::string, std::string>>{{"/a", "/x"}}));

  // Deleting by the record's own name: the name outlives the record it came from.
  ASSERT_TRUE(scene->deletePlugin(scene->getPlugin("/x/b/c")->name(), true, true, true));
  EXPECT_EQ(events.sink.eventsNamed("pluginDeleted").back().args[0], "/x/b/c");
  EXPECT_EQ(param("/z", "coat_mtls"), "List(/x,/ab)");
}

TEST_F(SceneRenameTest, RefusedNamesChangeNothing) {
  const auto before = names();
  const std::string refused[] = {
      "/ab",       // taken
      "/a",        // the same name
      "/a/z",      // below itself: would never end
      "/a/b/q",    // below itself, deeper
      "x",         // not a plugin name
      "/",         // too short
      "/bad\xE9",  // not UTF-8
  };
  // Notification is requested, so a refused rename that still reported would show in the recorders
  // checked at the end.
  for (const auto& name : refused) {
    EXPECT_FALSE(scene->renamePlugin("/a", name, true)) << name;
    EXPECT_EQ(names(), before) << name;
  }
  // A child's new name that is taken by a plugin outside the family.
  scene->newPlugin("TexBitmap", "/q/b", "texture", false);
  // "/q" itself is free; the clash is the child, since "/a/b" would become "/q/b". The refusal has
  // to come before the first record moves, or the family would be split.
  EXPECT_FALSE(scene->renamePlugin("/a", "/q", true));
  EXPECT_TRUE(scene->hasPlugin("/a/b"));
  EXPECT_EQ(param("/a", "brdf"), "/a/b") << "references are left alone as well";
  EXPECT_TRUE(events.sink.events().empty());
  EXPECT_TRUE(events.renames.renames().empty());
}

}  // namespace
}  // namespace TarnCef

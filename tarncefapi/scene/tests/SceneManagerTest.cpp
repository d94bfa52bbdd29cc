// The scene manager: scenes by name, the active scene, and counted references that keep a deleted
// scene alive for the code still working with it.
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

// Follows scenes through creation, activation and deletion, mostly by their reference counts. The
// manager's map holds one reference, the active slot another, and each SceneRef one more, whereas
// the raw pointers from newScene, get and getActive add none. A raw pointer is therefore good only
// while one of those references remains. Apart from the last test, each uses a manager of its own.
TEST(SceneManagerTest, NewSceneAndLookup) {
  SceneManager manager;
  Scene* a = manager.newScene("a", false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getName(), "a");
  EXPECT_EQ(a->refCount(), 1);
  EXPECT_EQ(manager.newScene("a", true), nullptr) << "a taken name";
  EXPECT_EQ(manager.getActive(), nullptr);
  EXPECT_EQ(manager.get("a"), a);
  EXPECT_EQ(manager.get("b"), nullptr);

  Scene* b = manager.newScene("b", true);
  EXPECT_EQ(manager.getActive(), b);
  EXPECT_EQ(b->refCount(), 2) << "map and active reference";
  Scene* c = manager.newScene("c", true);
  EXPECT_EQ(manager.getActive(), c);
  EXPECT_EQ(b->refCount(), 1) << "the previous active reference is released";
}

TEST(SceneManagerTest, SetActiveOfAnUnknownSceneLeavesNoneActive) {
  SceneManager manager;
  Scene* a = manager.newScene("a", true);
  EXPECT_EQ(manager.getActive(), a);
  // Asking for an unknown name is not a no-op: the active slot is emptied first, which takes the
  // count of "a" from 2 back to 1.
  EXPECT_FALSE(manager.setActive("unknown"));
  EXPECT_EQ(manager.getActive(), nullptr);
  EXPECT_EQ(a->refCount(), 1);
  EXPECT_TRUE(manager.setActive("a"));
  EXPECT_EQ(manager.getActive(), a);
}

TEST(SceneManagerTest, DeleteScene) {
  SceneManager manager;
  manager.newScene("a", true);
  manager.newScene("b", false);
  // Unlike setActive, a failed delete leaves the active scene in place.
  EXPECT_FALSE(manager.deleteScene("unknown"));
  EXPECT_NE(manager.getActive(), nullptr);
  // Deleting the active scene empties the active slot too; the remaining "b" does not take its
  // place.
  EXPECT_TRUE(manager.deleteScene("a"));
  EXPECT_EQ(manager.getActive(), nullptr);
  EXPECT_EQ(manager.get("a"), nullptr);
  EXPECT_NE(manager.get("b"), nullptr);
  EXPECT_FALSE(manager.deleteScene("a"));
}

TEST(SceneManagerTest, GetOrCreate) {
  SceneManager manager;
  Scene* a = manager.getOrCreate("a", false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(manager.getActive(), nullptr) << "created not active";
  EXPECT_EQ(manager.getOrCreate("a", false), a) << "the existing scene, unchanged";
  EXPECT_EQ(manager.getActive(), nullptr);
  // The flag can activate an existing scene, while passing false above neither activated nor
  // changed it.
  EXPECT_EQ(manager.getOrCreate("a", true), a);
  EXPECT_EQ(manager.getActive(), a);
  Scene* b = manager.getOrCreate("b", true);
  EXPECT_EQ(manager.getActive(), b);
}

TEST(SceneManagerTest, ACountedReferenceOutlivesDeletion) {
  SceneManager manager;
  manager.newScene("a", true);
  SceneRef held = manager.acquire("a");
  ASSERT_TRUE(held);
  held->newPlugin("X", "/p", "t", false);
  // The count goes from 3 to 1: map and active slot let go, and the scene lives on through the
  // held reference.
  EXPECT_TRUE(manager.deleteScene("a"));
  EXPECT_EQ(held->refCount(), 1) << "only the holder keeps it";
  EXPECT_TRUE(held->hasPlugin("/p")) << "still usable";
  EXPECT_FALSE(manager.acquire("a"));
  EXPECT_FALSE(manager.acquireActive());

  SceneRef created = manager.createScene("c", true);
  // Map, active slot and the returned reference make three.
  EXPECT_EQ(created->refCount(), 3);
  EXPECT_EQ(manager.acquireActive(), created);
  // A taken name yields an empty reference, not the existing scene; acquireOrCreate is the call
  // that returns that one.
  EXPECT_FALSE(manager.createScene("c", false));
  EXPECT_EQ(manager.acquireOrCreate("c", false), created);
}

TEST(SceneManagerTest, ClearAll) {
  SceneManager manager;
  SceneRef a = manager.createScene("a", true);
  manager.newScene("b", false);
  // Drops the map's and the active slot's references, so "a" survives through the local reference
  // alone.
  manager.clearAll();
  EXPECT_EQ(manager.getActive(), nullptr);
  EXPECT_EQ(manager.get("b"), nullptr);
  EXPECT_EQ(a->refCount(), 1);
}

TEST(SceneManagerTest, ProcessWideInstance) {
  SceneManager& manager = getSceneManager();
  EXPECT_EQ(&manager, &getSceneManager());
  Scene* scene = manager.newScene("process-wide-test", false);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(manager.get("process-wide-test"), scene);
  // This instance outlives the test, so the scene is removed to keep it from other tests in the
  // process.
  EXPECT_TRUE(manager.deleteScene("process-wide-test"));
}

}  // namespace
}  // namespace TarnCef

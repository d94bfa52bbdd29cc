// A host's threads that break the rules of the C interface: a scene deleted while a thread holds
// its lock, threads that end holding a scene's lock or iterators they never deleted. The scene
// stays alive while it is locked, and no lock is left taken for good for the other threads.
#include "ExportTestHelpers.h"

#include "scene/Scene.h"

#include <atomic>
#include <thread>

namespace TarnCef::testing {
namespace {

using HostileThreads = SceneExportSceneTest;

// True when a thread other than the caller's gets the scene's lock at once.
bool lockFreeForOthers(TarnCefScene* scene) {
  bool free = false;
  std::thread probe([&] {
    free = scene->criticalSection().try_lock();
    if (free) scene->criticalSection().unlock();
  });
  probe.join();
  return free;
}

// The host deletes a scene while it holds its lock: the scene stays whole until the host's unlock,
// which leaves it then. Its pointer is refused by then.
TEST_F(HostileThreads, ASceneDeletedUnderTheHostsLockLivesUntilTheUnlock) {
  TarnCef_sceneLock(scene);
  TarnCef_sceneLock(scene);
  ASSERT_TRUE(TarnCef_sceneDelete(scene));
  EXPECT_EQ(TarnCef_sceneGet(sceneName.c_str()), nullptr);
  EXPECT_FALSE(lockFreeForOthers(scene));
  TarnCef_sceneUnlock(scene);
  EXPECT_FALSE(lockFreeForOthers(scene));
  TarnCef_sceneUnlock(scene);  // the last level: the scene goes
  TarnCef_sceneUnlock(scene);  // one too many: refused
  EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/m"), nullptr);
}

// A thread of the host that ends with the scene locked (TarnCef_sceneLock without its unlock) gives
// the lock back as it ends: the other threads are not kept waiting for ever.
TEST_F(HostileThreads, AThreadThatEndsHoldingASceneLockGivesItBack) {
  std::thread locker([&] {
    TarnCef_sceneLock(scene);
    TarnCef_sceneLock(scene);
    EXPECT_NE(TarnCef_sceneNewPlugin(scene, "/m", "BRDFDiffuse", 0), nullptr);
  });
  locker.join();
  ASSERT_TRUE(lockFreeForOthers(scene));
  EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/m"), nullptr);
}

// A thread that ends with iterators it never deleted gives their scene locks back as it ends; the
// iterators stand past their end, and their deletion (on any thread) is all that is left.
TEST_F(HostileThreads, AThreadThatEndsHoldingIteratorsGivesTheirLocksBack) {
  TarnCefPlugin* plugin = newPlugin("/m", "BRDFDiffuse");
  TarnCefSceneIterator walk = nullptr;
  TarnCefParamIterator params = nullptr;
  std::thread maker([&] {
    walk = TarnCef_sceneBegin(scene);
    params = TarnCef_pluginBeginParams(scene, plugin);
  });
  maker.join();
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(params, nullptr);
  ASSERT_TRUE(lockFreeForOthers(scene));
  EXPECT_EQ(TarnCef_sceneIteratorDeref(walk), nullptr);
  auto out = newString("kept");
  EXPECT_EQ(textOf(TarnCef_paramIteratorGetName(params, out.get())), "kept");
  TarnCef_sceneIteratorDelete(walk);
  TarnCef_paramIteratorDelete(params);
  EXPECT_TRUE(TarnCef_sceneDeletePlugin(scene, "/m"));
}

// One thread makes and deletes scenes of one name over and over while another calls the exports
// with whichever pointer it saw last: each call works on a scene that stays alive until it
// returns, or refuses a pointer whose scene is gone.
TEST(HostileThreadsRace, ExportsOnASceneThatAnotherThreadDeletes) {
  constexpr int kRounds = 300;
  std::atomic<TarnCefScene*> seen{nullptr};
  std::atomic<bool> done{false};
  std::thread user([&] {
    while (!done.load()) {
      TarnCefScene* scene = seen.load();
      if (!scene) continue;
      TarnCef_sceneNewPlugin(scene, "/m", "BRDFDiffuse", 0);
      TarnCef_sceneRenamePlugin(scene, "/m", "/n");
      TarnCefSceneIterator it = TarnCef_sceneBegin(scene);
      TarnCef_sceneIteratorDeref(it);
      TarnCef_sceneIteratorNext(it);
      TarnCef_sceneIteratorDelete(it);
      TarnCef_sceneLock(scene);
      TarnCef_sceneGetPlugin(scene, "/n");
      TarnCef_sceneUnlock(scene);
      TarnCef_sceneDeletePlugin(scene, "/n");
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    TarnCefScene* scene = TarnCef_sceneNew("HostileThreadsRace", 0);
    ASSERT_NE(scene, nullptr);
    seen.store(scene);
    TarnCef_sceneNewPlugin(scene, "/other", "BRDFDiffuse", 0);
    EXPECT_TRUE(TarnCef_sceneDelete(scene));
  }
  done.store(true);
  user.join();
  EXPECT_EQ(TarnCef_sceneGet("HostileThreadsRace"), nullptr);
}

}  // namespace
}  // namespace TarnCef::testing

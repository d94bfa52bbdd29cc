// A host that forks while another of its threads holds a scene's lock (TarnCef_sceneLock and an
// iterator): in the child that thread does not exist, so every call on that scene fails at once
// and says why on the debugger output, instead of waiting for ever; the scenes that the forking
// thread held (with an iterator of its own) and the free ones work in the child as before.
#include "DebugOutputCapture.h"
#include "ExportTestHelpers.h"

#include "plat/testing/ForkedChild.h"
#include "scene/Scene.h"

#include <future>
#include <string>
#include <thread>

namespace TarnCef::testing {
namespace {

struct ForkScenes {
  ForkScenes() {
    for (TarnCefScene* scene : {lockedByOther, lockedByForker, free}) {
      EXPECT_NE(TarnCef_sceneNewPlugin(scene, "/a", "BRDFDiffuse", 0), nullptr);
    }
  }
  ~ForkScenes() {
    for (TarnCefScene* scene : {lockedByOther, lockedByForker, free}) TarnCef_sceneDelete(scene);
  }
  ForkScenes(const ForkScenes&) = delete;
  ForkScenes& operator=(const ForkScenes&) = delete;

  TarnCefScene* lockedByOther = TarnCef_sceneNew("ForkedChild.lockedByOther", 0);
  TarnCefScene* lockedByForker = TarnCef_sceneNew("ForkedChild.lockedByForker", 0);
  TarnCefScene* free = TarnCef_sceneNew("ForkedChild.free", 0);
};

enum Fault {
  kLostSceneAnswered = 1,
  kLostSceneEdited = 2,
  kLostSceneWalked = 4,
  kNoReason = 8,
  kForkersSceneRefused = 16,
  kForkersWalkStopped = 32,
  kFreeSceneRefused = 64,
};

TEST(ForkedChild, CallsOnASceneLockedByAThreadTheChildLacksFailAtOnce) {
  ForkScenes scenes;
  std::promise<void> locked;
  std::promise<void> done;
  std::thread other([&, doneSeen = done.get_future()] {
    TarnCef_sceneLock(scenes.lockedByOther);
    OwnedSceneIterator walk(TarnCef_sceneBegin(scenes.lockedByOther));
    locked.set_value();
    doneSeen.wait();
    walk.reset();
    TarnCef_sceneUnlock(scenes.lockedByOther);
  });
  locked.get_future().wait();
  TarnCef_sceneLock(scenes.lockedByForker);
  OwnedSceneIterator forkersWalk(TarnCef_sceneBegin(scenes.lockedByForker));

  const int seen = plat::testing::runInForkedChild([&] {
    DebugOutputCapture output;
    int faults = 0;
    TarnCefScene* lost = scenes.lockedByOther;
    if (TarnCef_sceneGetPlugin(lost, "/a")) faults |= kLostSceneAnswered;
    if (TarnCef_sceneNewPlugin(lost, "/b", "BRDFDiffuse", 0)) faults |= kLostSceneEdited;
    if (TarnCef_sceneRenamePlugin(lost, "/a", "/c")) faults |= kLostSceneEdited;
    TarnCef_sceneLock(lost);
    TarnCef_sceneUnlock(lost);
    if (TarnCef_sceneBegin(lost)) faults |= kLostSceneWalked;
    if (output.count("does not have") < 4) faults |= kNoReason;

    TarnCefScene* own = scenes.lockedByForker;
    if (!TarnCef_sceneGetPlugin(own, "/a") || !TarnCef_sceneNewPlugin(own, "/b", "BRDFDiffuse", 0))
      faults |= kForkersSceneRefused;
    if (!TarnCef_sceneIteratorDeref(forkersWalk.get())) faults |= kForkersWalkStopped;
    forkersWalk.reset();
    TarnCef_sceneUnlock(own);
    if (!TarnCef_sceneGetPlugin(own, "/b")) faults |= kForkersSceneRefused;

    if (!TarnCef_sceneNewPlugin(scenes.free, "/b", "BRDFDiffuse", 0) ||
        !TarnCef_sceneRenamePlugin(scenes.free, "/b", "/c"))
      faults |= kFreeSceneRefused;
    return faults;
  });
  EXPECT_EQ(seen, 0) << "bits: what the child saw wrongly; 142: it waited until its alarm";

  // The parent's scenes and locks are as they were.
  EXPECT_NE(TarnCef_sceneIteratorDeref(forkersWalk.get()), nullptr);
  forkersWalk.reset();
  TarnCef_sceneUnlock(scenes.lockedByForker);
  done.set_value();
  other.join();
  for (TarnCefScene* scene : {scenes.lockedByOther, scenes.lockedByForker, scenes.free}) {
    EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/a"), nullptr);
    EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/b"), nullptr);
  }
}

}  // namespace
}  // namespace TarnCef::testing

// A host that forks while another of its threads holds a scene's lock (TarnCef_sceneLock and an
// iterator): in the child that thread does not exist, so every call on that scene fails at once
// and says why on the debugger output, instead of waiting for ever; the scenes that the forking
// thread held (with an iterator of its own) and the free ones work in the child as before. And a
// host that forks while its threads run every kind of export: no call in the child waits for a
// mutex of the library held by a thread the child lacks.
#include "DebugOutputCapture.h"
#include "ExportTestHelpers.h"

#include "plat/Env.h"
#include "plat/testing/ForkedChild.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/Scene.h"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// One call of every kind of export, with the scene (and its plugin "/m") given and with scenes and
// handles of its own: the scene manager, plugins made, changed and deleted (a material's random id
// colour among them), strings, lists and maps, both kinds of iterator, the host's lock, JSON and
// XML loads (a file that needs the legacy converter), a saved material, a file test and lines on
// the debugger output. `tag` makes its names its own. Calls on a scene whose lock a forked child
// lost fail; none waits.
void callEveryKindOfExport(TarnCefScene* scene, const std::string& folder, const std::string& tag) {
  if (TarnCefScene* made = TarnCef_sceneNew(("fork." + tag).c_str(), 0)) {
    TarnCef_sceneSetActive(made);
    TarnCef_sceneGet(("fork." + tag).c_str());
    TarnCef_sceneDelete(made);
  }
  TarnCef_sceneNewPlugin(scene, "/m", "MtlZEMKOR", 0);
  TarnCefPlugin* brdf = TarnCef_sceneNewPlugin(scene, "/d", "BRDFDiffuse", 0);
  TarnCef_pluginSetParam(scene, brdf, "roughness", "0.5");
  float roughness = 0;
  TarnCef_pluginGetTypedValueFloat(brdf, "roughness", &roughness, 0);
  {
    OwnedString text = newString("x");
    OwnedList list = newList({"a", "b"});
    OwnedMap map(TarnCef_stringMapNew());
    TarnCef_sceneGetPluginFullJSON(scene, "/m", map.get());
    TarnCef_pluginGetParam(brdf, "roughness", text.get());
    TarnCef_stringListAddItem(list.get(), TarnCef_stringCStr(text.get()));
  }
  {
    OwnedSceneIterator it(TarnCef_sceneBegin(scene));
    OwnedSceneIterator end(TarnCef_sceneEnd(scene));
    OwnedString name = newString();
    for (int step = 0; it && !TarnCef_sceneIteratorIsEqual(it.get(), end.get()) && step < 8;
         ++step, TarnCef_sceneIteratorNext(it.get()))
      TarnCef_pluginGetName(TarnCef_sceneIteratorDeref(it.get()), name.get());
    OwnedParamIterator param(TarnCef_pluginBeginParams(scene, brdf));
    OwnedParamIterator copy(TarnCef_paramIteratorCopy(param.get()));
    TarnCef_paramIteratorGetValue(copy.get(), name.get());
  }
  TarnCef_sceneLock(scene);
  TarnCef_sceneUnlock(scene);
  TarnCef_sceneUnlock(scene);  // not locked: a line on the debugger output
  OwnedString error = newString();
  TarnCef_sceneLoadJSON(scene, R"({"name": "/j", "class": "BRDFDiffuse"})", 0, error.get());
  TarnCef_sceneLoadJSON(scene, "not json", 0, error.get());
  TarnCef_sceneLoadXmlFromFile(scene, (folder + "/legacy.tnmat").c_str());
  TarnCef_sceneSaveTNmat(scene, "/m", (folder + "/" + tag + ".tnmat").c_str());
  TarnCef_utilsFileExists((folder + "/" + tag + ".tnmat").c_str());
  TarnCef_sceneRenamePlugin(scene, "/j", "/k");
  TarnCef_sceneDeletePlugin(scene, "/k");
  {
    // The rest of the scene, plugin, JSON, file, typed-value and utility families.
    OwnedString text = newString();
    OwnedList list = newList();
    TarnCef_sceneGetUniqueName(scene, "/d", text.get());
    TarnCef_sceneDuplicatePlugin(scene, "/d", "/e", text.get());
    TarnCef_sceneFindPluginsByType(scene, "brdf", list.get());
    TarnCef_getPluginChildrenUrls(scene, "/m", list.get());
    TarnCef_sceneUpdateJSON(scene, R"({"name": "/d", "class": "BRDFDiffuse"})", 1, 0, error.get());
    TarnCef_sceneGetPluginJSON(scene, "/d", text.get());
    TarnCef_sceneGetPluginFullJSONString(scene, "/m", text.get());
    TarnCef_pluginGetJSON(brdf, text.get());
    TarnCef_pluginSetUserData(scene, brdf, "note", "x");
    TarnCef_pluginSetNoExport(brdf, 1);
    TarnCef_pluginSetTypedValueFloat(brdf, "roughness", &roughness, 0);
    TarnCef_pluginGetTypedValueListString(brdf, "note", list.get(), 1);
    TarnCef_sceneSetPath(scene, (folder + "/" + tag + ".tnscene").c_str());
    TarnCef_sceneAddSearchPath(scene, folder.c_str());
    TarnCef_sceneFindFile(scene, "legacy.tnmat", text.get());
    TarnCef_sceneFindFiles(scene, list.get());
    TarnCef_sceneSearchForFiles(scene, 1);
    TarnCef_sceneClearSearchPaths(scene);
    TarnCef_sceneSaveTNopt(scene, (folder + "/" + tag + ".tnopt").c_str());
    TarnCef_sceneLoadTNopt(scene, (folder + "/" + tag + ".tnopt").c_str());
    TarnCef_sceneLoadXml(scene, "<not a material", 0);
    TarnCef_sceneUpdateXml(scene, "<not a material");
    TarnCef_utilsXmlToJSON("<not a material", text.get());
    TarnCef_utilsGetPluginsJSON(text.get());
    TarnCefBool isReference = 0;
    TarnCefBool isList = 0;
    TarnCef_utilsGetLimitedMeta("MtlZEMKOR", "brdfs", &isReference, &isList);
    TarnCef_utilsFileReadable(folder.c_str());
    TarnCef_utilsFileWritable((folder + "/" + tag + ".w").c_str());
    TarnCef_utilsEstimateFocalLength(0.8, 1, 1);
    OwnedList copy(TarnCef_stringListCopy(list.get()));
    TarnCef_stringListRemoveItem(copy.get(), 0);
    OwnedParamIterator userData(TarnCef_pluginBeginUserData(scene, brdf));
    TarnCef_paramIteratorSetValue(userData.get(), "y");
  }
  TarnCef_sceneClear(scene);
}

// The address sanitizer's allocator of this toolchain takes no lock around a fork: a child forked
// while another thread refills its cache from the shared allocator waits for ever in its own first
// allocation, whatever the library does. Under it the threads stand still between two calls at
// each fork (the children still make every call after the threads ran, under the sanitizer's
// checks); under the thread sanitizer, whose runtime locks its allocator around a fork, and in
// other builds they run on through the fork.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kThreadsStandStillAtAFork = true;
#else
constexpr bool kThreadsStandStillAtAFork = false;
#endif

// Threads that each repeat their call until the object goes, counting their rounds.
class BusyThreads {
 public:
  explicit BusyThreads(std::vector<std::function<void()>> calls)
      : calls_(std::move(calls)), rounds_(calls_.size()) {
    for (size_t i = 0; i < calls_.size(); ++i) {
      threads_.emplace_back([this, i] {
        while (!stop_) {
          standStillWhileAsked();
          calls_[i]();
          ++rounds_[i];
        }
      });
    }
  }
  ~BusyThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      stillAsked_ = false;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

  // Returns once the thread has ended a round since the call.
  void awaitRound(size_t i) const {
    const long before = rounds_[i].load();
    while (rounds_[i].load() == before) std::this_thread::yield();
  }

  // Forks the child (runInForkedChild's result): once every thread has ended a round since the
  // fork before, and where the threads must stand still at a fork, with each of them between two
  // calls.
  int forkChild(const std::function<int()>& body) {
    for (size_t i = 0; i < threads_.size(); ++i) awaitRound(i);
    if (kThreadsStandStillAtAFork) {
      std::unique_lock<std::mutex> lock(mutex_);
      stillAsked_ = true;
      changed_.wait(lock, [this] { return standing_ == threads_.size(); });
    }
    const int seen = plat::testing::runInForkedChild(body, 60);
    if (kThreadsStandStillAtAFork) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stillAsked_ = false;
      }
      changed_.notify_all();
    }
    return seen;
  }

 private:
  void standStillWhileAsked() {
    if (!kThreadsStandStillAtAFork) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stillAsked_) return;
    ++standing_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !stillAsked_; });
    --standing_;
  }

  const std::vector<std::function<void()>> calls_;
  std::vector<std::atomic<long>> rounds_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stillAsked_ = false;
  size_t standing_ = 0;
  std::vector<std::thread> threads_;
};

// Children forked one after another while threads run every kind of export: each child makes one
// call of every kind, on a scene of its own and on the threads' scenes, and exits. Before each fork
// every thread has gone on since the fork before.
TEST(ForkedChild, NoCallWaitsForAMutexHeldByAThreadTheChildLacks) {
  plat::testing::ScopedTempFolder folder{"exports-fork"};
  {
    std::ofstream legacy(folder.file("legacy.tnmat"), std::ios::binary);
    legacy << "not markup: the legacy converter's";
  }
  // The debugger output goes to a file, through its sink's lock.
  ASSERT_TRUE(plat::setEnv("PLAT_DEBUG_OUTPUT", folder.file("debug.log")));

  constexpr int kThreads = 4;
  constexpr int kChildren = 12;
  std::vector<TarnCefScene*> scenes;
  for (int t = 0; t < kThreads; ++t) {
    scenes.push_back(TarnCef_sceneNew(("ForkedChild.busy." + std::to_string(t)).c_str(), 0));
    ASSERT_NE(scenes.back(), nullptr);
  }
  std::vector<std::function<void()>> calls;
  for (int t = 0; t < kThreads; ++t) {
    calls.push_back(
        [&, t] { callEveryKindOfExport(scenes[t], folder.path(), "busy" + std::to_string(t)); });
  }
  auto busy = std::make_unique<BusyThreads>(std::move(calls));

  std::vector<int> seen;
  for (int child = 0; child < kChildren; ++child) {
    seen.push_back(busy->forkChild([&] {
      const std::string tag = "child" + std::to_string(child);
      TarnCefScene* own = TarnCef_sceneNew(("ForkedChild." + tag).c_str(), 0);
      if (!own) return 1;
      callEveryKindOfExport(own, folder.path(), tag);
      for (TarnCefScene* busyScene : scenes) {
        TarnCef_sceneGetPlugin(busyScene, "/m");
        OwnedSceneIterator walk(TarnCef_sceneBegin(busyScene));
        TarnCef_sceneIteratorDeref(walk.get());
      }
      return TarnCef_sceneDelete(own) ? 0 : 2;
    }));
  }
  busy.reset();
  for (TarnCefScene* scene : scenes) TarnCef_sceneDelete(scene);
  plat::setEnv("PLAT_DEBUG_OUTPUT", "");
  EXPECT_EQ(seen, std::vector<int>(kChildren, 0))
      << "1, 2: the child's own scene failed; 142: the child waited until its alarm";
}

// The library's own locks one kind at a time: a thread makes one call over and over that holds a
// lock of that kind for most of its run, on objects shared with the children, and each child
// forked meanwhile makes the same call on the same objects. A lock of the kind that a fork did not
// wait for would be held in many children by the thread they lack, and they would wait for it.
TEST(ForkedChild, EachKindOfLockIsFreeInAChildForkedWhileAThreadTakesIt) {
  plat::testing::ScopedTempFolder folder{"exports-fork-kinds"};
  {
    std::ofstream legacy(folder.file("legacy.tnmat"), std::ios::binary);
    legacy << "not markup: the legacy converter's";
  }
  // The debugger output goes through its sink's lock to a file that keeps nothing: its lines come
  // by the thousand.
  ASSERT_TRUE(plat::setEnv("PLAT_DEBUG_OUTPUT", "/dev/null"));
  TarnCefScene* scene = TarnCef_sceneNew("ForkedChild.kinds", 0);
  ASSERT_NE(scene, nullptr);
  TarnCefPlugin* plugin = TarnCef_sceneNewPlugin(scene, "/a", "BRDFDiffuse", 0);
  ASSERT_NE(plugin, nullptr);
  const OwnedString text = newString("shared");
  const std::string legacy = folder.file("legacy.tnmat");

  struct Kind {
    const char* name;
    std::function<void()> call;
  };
  const Kind kinds[] = {
      {"the handles' shards", [&] { TarnCef_stringCStr(text.get()); }},
      {"the plugins' shards and the scene's lock",
       [&] { TarnCef_pluginGetName(plugin, text.get()); }},
      {"the scene manager", [] { TarnCef_sceneGet("ForkedChild.kinds"); }},
      {"the scenes' addresses",
       [] {
         if (TarnCefScene* made = TarnCef_sceneNew("ForkedChild.kinds.made", 0))
           TarnCef_sceneDelete(made);
       }},
      {"the iterators' holds", [&] { OwnedSceneIterator walk(TarnCef_sceneBegin(scene)); }},
      {"the material converter", [&] { TarnCef_sceneLoadXmlFromFile(scene, legacy.c_str()); }},
      {"the debugger output", [&] { TarnCef_sceneUnlock(scene); }},
  };
  constexpr size_t kKinds = sizeof(kinds) / sizeof(kinds[0]);

  std::vector<std::function<void()>> calls;
  for (const Kind& kind : kinds) calls.push_back(kind.call);
  auto busy = std::make_unique<BusyThreads>(std::move(calls));
  constexpr int kChildrenPerKind = 3;
  std::vector<std::string> waited;
  for (int child = 0; child < kChildrenPerKind; ++child) {
    for (size_t k = 0; k < kKinds; ++k) {
      const int seen = busy->forkChild([&] {
        for (int i = 0; i < 3; ++i) kinds[k].call();
        return 0;
      });
      if (seen != 0) waited.push_back(kinds[k].name);
    }
  }
  busy.reset();
  TarnCef_sceneDelete(scene);
  plat::setEnv("PLAT_DEBUG_OUTPUT", "");
  EXPECT_EQ(waited, std::vector<std::string>{}) << "children that waited until their alarm";
}

}  // namespace
}  // namespace TarnCef::testing

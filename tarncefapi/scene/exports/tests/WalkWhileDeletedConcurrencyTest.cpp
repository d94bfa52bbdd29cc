// Walks of a scene while another thread deletes it and makes it again, over and over: every walk
// meets the scene's plugins in name order, each at most once. Of every two plugins a walk meets one
// after the other, the second is another plugin under a later name. A plugin met just before the
// deletion may be refused by the next call (its scene went meanwhile): its name is not read then,
// and a host that read it into the string of the plugin before would find that plugin's name
// still there (a refused call leaves its string as it was).
#include "ExportTestHelpers.h"

#include <atomic>
#include <string>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define WALKS_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WALKS_UNDER_THREAD_SANITIZER 1
#endif
#endif

namespace TarnCef::testing {
namespace {

#ifdef WALKS_UNDER_THREAD_SANITIZER
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

TEST(SceneWalksWhileDeleted, EveryPairOfPluginsMetInARowIsTwoPluginsInNameOrder) {
  // Under the thread sanitizer, whose every step of the two threads' hand-overs is slow, a fifth
  // of the walks: still every order of the deletion and the walk's steps, thousands of times.
  constexpr long kWalks = kUnderThreadSanitizer ? 20000 : 100000;
  constexpr int kPlugins = 5;
  const char* const sceneName = "SceneWalksWhileDeleted";
  // The deleting thread makes a scene, hands it out and, once the walk of it went as many steps as
  // the round says (from none to past the last plugin), deletes it while the walk goes on; then
  // the next one. The walking thread walks each scene handed out once. Where the walk stands is
  // kept as round * kStride + steps.
  constexpr long kStride = 16;
  std::atomic<TarnCefScene*> handed{nullptr};
  std::atomic<long> handedRound{0};
  std::atomic<long> walked{0};
  std::atomic<bool> done{false};
  std::thread deleter([&] {
    for (long round = 1; !done.load(); ++round) {
      TarnCefScene* scene = TarnCef_sceneNew(sceneName, 0);
      if (!scene) return;
      for (int i = 0; i < kPlugins; ++i) {
        const std::string name = "/p" + std::to_string(i);
        TarnCef_sceneNewPlugin(scene, name.c_str(), "BRDFDiffuse", 0);
      }
      handed.store(scene);
      handedRound.store(round);
      const long deleteAt = round * kStride + round % (kPlugins + 2);
      while (walked.load() < deleteAt && !done.load()) std::this_thread::yield();
      TarnCef_sceneDelete(scene);
    }
  });

  long walks = 0;
  long pairs = 0;
  long refused = 0;
  long faults = 0;
  std::string firstFault;
  for (long round = 1; walks < kWalks; ++round) {
    while (handedRound.load() != round) std::this_thread::yield();
    OwnedSceneIterator it(TarnCef_sceneBegin(handed.load()));
    OwnedSceneIterator end(TarnCef_sceneEnd(handed.load()));
    walked.store(round * kStride);
    if (!it || !end) {
      walked.store((round + 1) * kStride - 1);
      continue;
    }
    ++walks;
    TarnCefPlugin* previous = nullptr;
    std::string previousName;
    for (int steps = 0; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()) && steps <= kPlugins;
         ++steps, TarnCef_sceneIteratorNext(it.get()), walked.store(round * kStride + steps)) {
      TarnCefPlugin* plugin = TarnCef_sceneIteratorDeref(it.get());
      if (!plugin) continue;
      // A fresh string each time: a refused call leaves it empty.
      OwnedString name = newString();
      const std::string read = textOf(TarnCef_pluginGetName(plugin, name.get()));
      if (read.empty()) {
        ++refused;
        previous = nullptr;
        continue;
      }
      if (previous) {
        ++pairs;
        if (plugin == previous || read <= previousName) {
          if (faults++ == 0) firstFault = previousName + " then " + read;
        }
      }
      previous = plugin;
      previousName = read;
    }
    walked.store((round + 1) * kStride - 1);
  }
  done.store(true);
  deleter.join();
  TarnCef_sceneDelete(TarnCef_sceneGet(sceneName));
  EXPECT_EQ(faults, 0) << "first: " << firstFault;
  EXPECT_GT(pairs, kWalks) << "the walks met plugins one after another";
  std::printf("%ld walks, %ld pairs of plugins met in a row, %ld names refused\n", walks, pairs,
              refused);
}

}  // namespace
}  // namespace TarnCef::testing

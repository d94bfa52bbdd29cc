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

namespace TarnCef::testing {
namespace {

TEST(SceneWalksWhileDeleted, EveryPairOfPluginsMetInARowIsTwoPluginsInNameOrder) {
  constexpr long kWalks = 100000;
  constexpr int kPlugins = 8;
  const char* const sceneName = "SceneWalksWhileDeleted";
  std::atomic<TarnCefScene*> current{nullptr};
  std::atomic<bool> done{false};
  std::thread deleter([&] {
    while (!done.load()) {
      TarnCefScene* scene = TarnCef_sceneNew(sceneName, 0);
      if (!scene) continue;
      for (int i = 0; i < kPlugins; ++i) {
        const std::string name = "/p" + std::to_string(i);
        TarnCef_sceneNewPlugin(scene, name.c_str(), "BRDFDiffuse", 0);
      }
      current.store(scene);
      // Walks begin on it meanwhile; then it goes.
      std::this_thread::yield();
      TarnCef_sceneDelete(scene);
    }
  });

  long walks = 0;
  long pairs = 0;
  long refused = 0;
  long faults = 0;
  std::string firstFault;
  while (walks < kWalks) {
    TarnCefScene* scene = current.load();
    OwnedSceneIterator it(TarnCef_sceneBegin(scene));
    OwnedSceneIterator end(TarnCef_sceneEnd(scene));
    if (!it || !end) continue;
    ++walks;
    TarnCefPlugin* previous = nullptr;
    std::string previousName;
    for (int steps = 0; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()) && steps <= kPlugins;
         ++steps, TarnCef_sceneIteratorNext(it.get())) {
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

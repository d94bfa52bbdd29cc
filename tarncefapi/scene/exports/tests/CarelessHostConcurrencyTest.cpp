// A careless host's threads: one reads and writes a plugin through the pointer it was given while
// another deletes the plugin's scene (or clears it, or makes scenes of the same name again). Each
// call either works on the plugin while its scene is whole or refuses the pointer; none touches a
// scene that is gone (the address and thread sanitizers watch).
#include "ExportTestHelpers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TarnCef::testing {
namespace {

// The plugin pointer the deleting thread hands out, and how many calls the reader began on it.
struct Handed {
  std::mutex mutex;
  std::condition_variable changed;
  TarnCefPlugin* plugin = nullptr;
  long round = 0;       // the deleter's round that handed the plugin out
  long readRound = 0;   // the last round the reader began a call in
  long endedRound = 0;  // the last round whose pointer the reader is done with
  bool done = false;
  std::atomic<long> deletedRound{0};  // the last round whose scene deletion returned
};

// Every export that takes a plugin alone, once each.
void readAndWrite(TarnCefPlugin* plugin, TarnCefString text) {
  TarnCef_pluginGetName(plugin, text);
  TarnCef_pluginGetClass(plugin, text);
  TarnCef_pluginGetParam(plugin, "roughness", text);
  TarnCef_pluginGetUserData(plugin, "note", text);
  TarnCef_pluginGetJSON(plugin, text);
  float roughness = 0;
  TarnCef_pluginGetTypedValueFloat(plugin, "roughness", &roughness, 0);
  TarnCef_pluginSetTypedValueFloat(plugin, "roughness", &roughness, 0);
  TarnCef_pluginSetNoExport(plugin, 1);
  TarnCef_pluginGetNoExport(plugin);
}

// The deleting thread makes a scene with enough plugins that its clear takes a while, hands one
// plugin out, waits until the reader has begun a call on it, and deletes (or clears) the scene
// while the reader goes on with the pointer.
TEST(CarelessHostThreads, PluginCallsWhileAnotherThreadDeletesItsScene) {
  enum class Ending { DeleteScene, ClearScene };
  for (const Ending ending : {Ending::DeleteScene, Ending::ClearScene}) {
    SCOPED_TRACE(ending == Ending::DeleteScene ? "scene deleted" : "scene cleared");
    constexpr long kRounds = 60;
    constexpr int kPlugins = 400;
    Handed handed;
    std::atomic<long> refusedNames{0};
    std::thread reader([&] {
      OwnedString text = newString();
      for (;;) {
        TarnCefPlugin* plugin = nullptr;
        long round = 0;
        {
          std::unique_lock<std::mutex> lock(handed.mutex);
          handed.changed.wait(lock, [&] { return handed.done || handed.round > handed.readRound; });
          if (handed.done) return;
          plugin = handed.plugin;
          round = handed.readRound = handed.round;
        }
        handed.changed.notify_all();
        // Calls until the pointer is refused: the scene (or the plugin) went meanwhile. A call
        // that begins after the deletion returned must be refused; the loop ends there either way.
        for (;;) {
          const bool deletedBefore = handed.deletedRound.load() >= round;
          readAndWrite(plugin, text.get());
          OwnedString name = newString("refused");
          if (textOf(TarnCef_pluginGetName(plugin, name.get())) == "refused") {
            ++refusedNames;
            break;
          }
          if (deletedBefore) break;
        }
        {
          std::lock_guard<std::mutex> lock(handed.mutex);
          handed.endedRound = round;
        }
        handed.changed.notify_all();
      }
    });
    for (long round = 1; round <= kRounds; ++round) {
      const std::string name = "CarelessHostThreads." + std::to_string(round);
      TarnCefScene* scene = TarnCef_sceneNew(name.c_str(), 0);
      ASSERT_NE(scene, nullptr);
      TarnCefPlugin* plugin = nullptr;
      for (int i = 0; i < kPlugins; ++i) {
        const std::string pluginName = "/p" + std::to_string(i);
        TarnCefPlugin* made = TarnCef_sceneNewPlugin(scene, pluginName.c_str(), "BRDFDiffuse", 0);
        ASSERT_NE(made, nullptr);
        if (i == kPlugins / 2) plugin = made;
      }
      {
        std::unique_lock<std::mutex> lock(handed.mutex);
        handed.plugin = plugin;
        handed.round = round;
        handed.changed.notify_all();
        handed.changed.wait(lock, [&] { return handed.readRound == round; });
      }
      if (ending == Ending::DeleteScene) {
        EXPECT_TRUE(TarnCef_sceneDelete(scene));
      } else {
        TarnCef_sceneClear(scene);
        EXPECT_TRUE(TarnCef_sceneDelete(scene));
      }
      handed.deletedRound = round;
      // The next round's plugins wait for the reader to be done with this pointer: one of them
      // may take the address of the plugin deleted, and then be a live plugin in its own right.
      std::unique_lock<std::mutex> lock(handed.mutex);
      handed.changed.wait(lock, [&] { return handed.endedRound == round; });
    }
    {
      std::lock_guard<std::mutex> lock(handed.mutex);
      handed.done = true;
    }
    handed.changed.notify_all();
    reader.join();
    EXPECT_EQ(refusedNames.load(), kRounds) << "a pointer stayed valid after its scene went";
  }
}

// Scenes of one name made and deleted on one thread while others look them up by name, make
// plugins in whichever scene they find and walk it: every call works on a whole scene or refuses.
TEST(CarelessHostThreads, ScenesMadeAndDeletedWhileOthersFindThemByName) {
  constexpr int kRounds = 300;
  constexpr int kReaders = 3;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      OwnedString text = newString();
      const std::string mine = "/r" + std::to_string(r);
      while (!done.load()) {
        TarnCefScene* scene = TarnCef_sceneGet("CarelessHostThreads.byName");
        TarnCefPlugin* plugin = TarnCef_sceneNewPlugin(scene, mine.c_str(), "BRDFDiffuse", 0);
        TarnCef_pluginSetParam(scene, plugin, "roughness", "0.5");
        readAndWrite(plugin, text.get());
        OwnedSceneIterator it(TarnCef_sceneBegin(scene));
        OwnedSceneIterator end(TarnCef_sceneEnd(scene));
        for (int steps = 0; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()) && steps < 50;
             ++steps, TarnCef_sceneIteratorNext(it.get()))
          TarnCef_pluginGetName(TarnCef_sceneIteratorDeref(it.get()), text.get());
        TarnCef_sceneSetActive(scene);
        TarnCef_sceneDeletePlugin(scene, mine.c_str());
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    TarnCefScene* scene = TarnCef_sceneNew("CarelessHostThreads.byName", round % 2);
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 20; ++i)
      TarnCef_sceneNewPlugin(scene, ("/p" + std::to_string(i)).c_str(), "BRDFDiffuse", 0);
    EXPECT_TRUE(TarnCef_sceneDelete(scene));
  }
  done.store(true);
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(TarnCef_sceneGet("CarelessHostThreads.byName"), nullptr);
}

}  // namespace
}  // namespace TarnCef::testing

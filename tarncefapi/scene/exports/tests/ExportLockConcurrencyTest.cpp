// Exports and the scene lock across threads: an iterator keeps other threads' scene operations
// waiting until it is deleted, and the one-plugin and typed-value exports read a plugin safely
// while another thread edits the same scene.
#include "ExportTestHelpers.h"

#include "scene/Scene.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace TarnCef::testing {
namespace {

using SceneIteratorLock = SceneExportSceneTest;

// Each case holds an iterator on this thread while a second thread tries a parameter write. The
// write's result counts only if the deleted flag was already set when the write returned.
TEST_F(SceneIteratorLock, AnotherThreadsSceneOperationWaitsForTheIteratorsDeletion) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  struct Case {
    const char* name;
    // Both handle types travel as void* so that one loop can drive them; each deleter must cast
    // back to the type its own maker returned.
    std::function<void*()> makeIterator;
    std::function<void(void*)> deleteIterator;
  };
  const Case cases[] = {
      {"scene iterator", [&]() -> void* { return TarnCef_sceneBegin(scene); },
       [](void* it) { TarnCef_sceneIteratorDelete(static_cast<TarnCefSceneIterator>(it)); }},
      {"parameter iterator", [&]() -> void* { return TarnCef_pluginBeginParams(scene, camera); },
       [](void* it) { TarnCef_paramIteratorDelete(static_cast<TarnCefParamIterator>(it)); }},
  };
  int round = 0;
  for (const auto& c : cases) {
    void* it = c.makeIterator();
    ASSERT_NE(it, nullptr) << c.name;
    std::atomic<bool> deleted{false};
    std::promise<void> started;
    // The first case writes 10 and the second 20, so the final read cannot pass on a value left by
    // the case before.
    const std::string value = std::to_string(++round * 10);
    auto other = std::async(std::launch::async, [&] {
      started.set_value();
      const bool written = TarnCef_pluginSetParam(scene, camera, "ISO", value.c_str());
      // Only possible once the iterator's lock is gone.
      return written && deleted.load();
    });
    started.get_future().wait();
    EXPECT_EQ(other.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << c.name;
    // Set before the deletion, because the waiting write may finish as soon as the iterator is
    // gone; set afterwards, the flag could still read false in a correct run.
    deleted = true;
    c.deleteIterator(it);
    EXPECT_TRUE(other.get()) << c.name << ": the write finished before the iterator was deleted";
    auto iso = newString();
    TarnCef_pluginGetParam(camera, "ISO", iso.get());
    EXPECT_EQ(textOf(iso), value) << c.name;
  }
}

using ScenePluginReads = SceneExportSceneTest;

// Nothing read here is compared, since the values depend on how the threads interleave; the test
// exercises overlapping access and the end of each walk.
TEST_F(ScenePluginReads, HostReadsWhileAnotherThreadEditsTheScene) {
  TarnCefPlugin* camera = newPlugin("/cam", "CameraPhysical");
  TarnCefPlugin* uvw = newPlugin("/uvw", "UVWGenChannel");
  std::atomic<bool> stop{false};
  // The UI's poll thread: validated writes through the container, new user data, renames of
  // another plugin.
  std::thread editor([&] {
    PluginContainer& container = *scene;
    for (int i = 0; !stop.load(); ++i) {
      container.setParam("/cam", "ISO", std::to_string(i % 7 + 100));
      container.setParam("/cam", "white_balance", i % 2 ? "Color(1, 0, 0)" : "Color(0, 1, 0)");
      // The keys cycle through note0 to note4, so the user data stops growing at five entries.
      container.setUserData("/cam", "note" + std::to_string(i % 5), "n");
      // Even passes rename /uvw to /uvw2 and odd passes rename it back, so each pass finds the
      // name the last one left.
      scene->renamePlugin(i % 2 ? "/uvw2" : "/uvw", i % 2 ? "/uvw" : "/uvw2", false);
    }
  });
  auto text = newString();
  for (int i = 0; i < 300; ++i) {
    TarnCef_pluginGetParam(camera, "ISO", text.get());
    TarnCef_pluginGetUserData(camera, "note1", text.get());
    TarnCef_pluginGetName(uvw, text.get());
    TarnCef_pluginGetJSON(camera, text.get());
    TarnCefColor color;
    TarnCef_pluginGetTypedValueColor(camera, "white_balance", &color, 0);
    const float iso = 200;
    TarnCef_pluginSetTypedValueFloat(camera, "ISO", &iso, 0);
    // Both iterators are scoped to one pass, so their deletion at its end lets the editor in
    // again.
    OwnedParamIterator it(TarnCef_pluginBeginUserData(scene, camera));
    OwnedParamIterator end(TarnCef_pluginEndUserData(scene, camera));
    for (; !TarnCef_paramIteratorIsEqual(it.get(), end.get()); TarnCef_paramIteratorNext(it.get()))
      TarnCef_paramIteratorGetValue(it.get(), text.get());
  }
  // Must come before the join, as the editor loops until it sees this flag.
  stop = true;
  editor.join();
}

}  // namespace
}  // namespace TarnCef::testing

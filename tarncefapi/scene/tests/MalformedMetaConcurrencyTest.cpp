// A process whose metadata file has no "plugins" object: the registry is read once, the fault is
// reported once, every lookup answers "no metadata" and nothing is thrown.
#include "scene/PluginMeta.h"
#include "scene/SceneManager.h"

#include "DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

TEST(SceneMalformedPluginMeta, FirstUseFromManyThreadsReportsOnceAndStaysEmpty) {
  testing::DebugOutputCapture debug;
  std::atomic<bool> go{false};
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 100; ++i) {
        if (getPluginMeta("BRDFTarnMtl", "diffuse")) ++found;
        if (pluginMetaVersion() != -1) ++found;
      }
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(found.load(), 0);
  EXPECT_EQ(debug.count("!!!! Poorly formed TarnPlugins.json"), 1u) << debug.text();
  EXPECT_EQ(debug.text(),
            "!!!! Poorly formed TarnPlugins.json - \"plugins\" isn't an object !!!!\r\n");

  // The scene model goes on without metadata: parameters are refused, user data accepted.
  SceneRef scene(new Scene("malformed"));
  ASSERT_NE(scene->newPlugin("BRDFTarnMtl", "/m", "brdf", false), nullptr);
  EXPECT_FALSE(scene->setParam("/m", "diffuse", "AColor(1, 1, 1, 1)"));
  EXPECT_TRUE(scene->setUserData("/m", "anything", "x"));
  EXPECT_EQ(debug.count("!!!! Poorly formed TarnPlugins.json"), 1u);
}

}  // namespace
}  // namespace TarnCef

// Readers upgrade plugins on several threads at once (the host's and the poll thread's loads): the
// channel-name table is built once whichever thread gets there first, and every thread's plugins
// end alike.
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

using testing::makePlugin;
using testing::paramsOf;
using testing::userDataOf;

TEST(SceneUpgradeConcurrency, ThreadsUpgradeChannelListsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kPluginsPerThread = 20;
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<int>> done;
  for (int t = 0; t < kThreads; ++t) {
    done.push_back(std::async(std::launch::async, [started] {
      SceneRef scene(new Scene("threads"));
      started.wait();
      int good = 0;
      for (int i = 0; i < kPluginsPerThread; ++i) {
        Plugin* plugin =
            makePlugin(*scene, "SettingsTFBChannels",
                       {{"channel_names", "List(Diffuse, Unknown, Shadow, SSS2, DR Bucket)"}}, {},
                       "/channels" + std::to_string(i));
        if (!plugin || !upgradeLegacyPlugin(scene.get(), plugin, 5)) continue;
        const TextMap userData = userDataOf(*plugin);
        if (paramsOf(*plugin).at("channel_names") == "List()" && userData.at("re_diffuse") == "1" &&
            userData.at("re_shadows") == "1" && userData.at("re_sss") == "1" &&
            userData.at("re_dr_buckets") == "1" && userData.at("re_gi") == "0")
          ++good;
      }
      return good;
    }));
  }
  start.set_value();
  for (auto& result : done) EXPECT_EQ(result.get(), kPluginsPerThread);
}

}  // namespace
}  // namespace TarnCef

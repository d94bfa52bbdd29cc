// Loads of plugin JSON while another thread takes their plugins away (clears the scene, deletes
// the main plugin): whatever that thread does, and whenever, a load gives a plugin or says why it
// gives none.
#include "ExportTestHelpers.h"

#include <atomic>
#include <string>
#include <thread>

namespace TarnCef::testing {
namespace {

TEST(SceneLoadReasonsThreads, EveryLoadGivesAPluginOrAReason) {
  constexpr int kLoads = 4000;
  TarnCefScene* scene = TarnCef_sceneNew("SceneLoadReasonsThreads", 0);
  ASSERT_NE(scene, nullptr);
  std::atomic<bool> done{false};
  std::thread taker([&] {
    for (long round = 0; !done.load(); ++round) {
      if (round % 2 == 0) {
        TarnCef_sceneClear(scene);
      } else {
        TarnCef_sceneDeletePlugin(scene, "/light");
      }
    }
  });
  int unexplained = 0;
  int explained = 0;
  for (int i = 0; i < kLoads; ++i) {
    OwnedString error = newString();
    if (TarnCef_sceneUpdateJSON(scene, R"({"name":"/light","class":"LightRect"})", 1, 0,
                                error.get()))
      continue;
    if (textOf(error).empty()) {
      ++unexplained;
    } else {
      ++explained;
    }
  }
  done.store(true);
  taker.join();
  TarnCef_sceneDelete(scene);
  EXPECT_EQ(unexplained, 0) << "loads that gave null without a reason (" << explained
                            << " gave one)";
}

}  // namespace
}  // namespace TarnCef::testing

// The whole-scene transfer while another thread edits the scene, as the UI's poll thread does: the
// transfer holds the scene's lock, so the edits wait and the transfer reads a scene that does not
// change under it.
#include "TransferFixture.h"

#include "bridge/RendererTransferCalls.h"
#include "bridge/SceneToRenderer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace transfer_testing {
namespace {

TEST_F(BridgeTransferTest, SetParamFromAnotherThreadDuringTheTransfer) {
  for (int i = 0; i < 40; ++i) {
    const std::string name = "/Brdf" + std::to_string(i);
    add("BRDFTarnMtl", name, "brdf", {{"brdf_type", "1"}, {"fog_color", "Color(1, 1, 1)"}});
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool editing = false;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    int round = 0;
    while (!done.load()) {
      const std::string name = "/Brdf" + std::to_string(round % 40);
      scene_->setParam(name, "brdf_type", std::to_string(round % 7));
      scene_->setParam(name, "label", "round " + std::to_string(round));
      const std::string extra = "/Extra" + std::to_string(round % 5);
      if (round % 2) {
        scene_->newPlugin("TexChecker", extra, "texture", false);
      } else {
        scene_->deletePlugin(extra, false, true, true);
      }
      if (round++ == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        editing = true;
        changed.notify_all();
      }
    }
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return editing; });
  }
  for (int i = 0; i < 20; ++i) {
    TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
    EXPECT_TRUE(TarnCef::sceneSetRenderPlugin(scene_.get(), renderer_.get(), "/Brdf3"));
  }
  done.store(true);
  editor.join();

  // Once the edits are over, a transfer carries the scene's last values.
  ASSERT_TRUE(scene_->setParam("/Brdf7", "brdf_type", "5"));
  TarnCef::setupRendererFromScene(scene_.get(), renderer_.get());
  EXPECT_EQ(rendered("/Brdf7", "brdf_type"), "5");
}

}  // namespace
}  // namespace transfer_testing

// A preview waits on the poll thread for the host's synchronous "beforePreviewStarted" handler,
// which the host runs on its own thread; meanwhile that thread calls into the previews. Each case
// must end: the host's call returns while the preview waits, and the preview finishes (or, when
// its renderer went, stops) once the host pumps.
#include "DispatchFixture.h"
#include "HeldUiClient.h"
#include "MessagePrinting.h"
#include "rendersdk/testing/StandInSdk.h"
#include "TarnCef.h"
#include "bridge/BridgeState.h"
#include "bridge/PreviewManager.h"
#include "plat/Events.h"
#include "plat/MessageQueue.h"
#include "rendersdk/TarnRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using dispatch_testing::BridgeDispatchTest;
using dispatch_testing::onEvent;
using dispatch_testing::request;
using TarnCef::Message;
using TarnCef::PreviewManager;

constexpr uint32_t kEndWithinMs = 60000;

enum class HostCall { PreviewShutdown, Retire, GetRenderer };

const char* nameOf(HostCall call) {
  switch (call) {
    case HostCall::PreviewShutdown:
      return "PreviewShutdown";
    case HostCall::Retire:
      return "Retire";
    default:
      return "GetRenderer";
  }
}

void PrintTo(HostCall call, std::ostream* out) { *out << nameOf(call); }

// The host's side of a synchronous event: the handler queues the work for the host's thread and
// waits until that thread has done it, as the extension module's poller does.
struct HostThread {
  int id = plat::ensureThreadQueue();
  std::mutex mutex;
  std::condition_variable changed;
  bool handlerWaiting = false;

  void waitForHandler() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return handlerWaiting; });
  }
};

class BridgePreviewWaitConcurrencyTest : public BridgeDispatchTest,
                                         public ::testing::WithParamInterface<HostCall> {};

TEST_P(BridgePreviewWaitConcurrencyTest, TheHostsCallsDuringTheSynchronousEventEnd) {
  rendersdk_testing::standIn();
  TarnCef::testing::HeldUiClient ui;
  PreviewManager& manager = PreviewManager::instance();
  manager.setActionsClient(TarnCef::currentActionsClient());
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", {"64", "48", "1", "1", "1", "1"}),
            Message({":resp", {}}));

  HostThread host;
  onEvent("beforePreviewStarted", [&host](const std::vector<std::string>&, bool synchronous) {
    ASSERT_TRUE(synchronous);
    std::mutex done;
    std::condition_variable ran;
    bool handled = false;
    plat::postThreadTask(host.id, [&] {
      std::lock_guard<std::mutex> lock(done);
      handled = true;
      ran.notify_all();
    });
    {
      std::lock_guard<std::mutex> lock(host.mutex);
      host.handlerWaiting = true;
    }
    host.changed.notify_all();
    std::unique_lock<std::mutex> lock(done);
    ran.wait(lock, [&] { return handled; });
  });

  std::atomic<bool> finished{false};
  Message reply;
  std::thread poll([&] {
    reply = request("assetSelected", {"/Mat"});
    finished.store(true);
    plat::wakeThread(host.id);
  });
  host.waitForHandler();

  Tarn::TarnRenderer* seen = nullptr;
  switch (GetParam()) {
    case HostCall::PreviewShutdown:
      TarnCef_previewShutdown();
      break;
    case HostCall::Retire:
      manager.retire();
      break;
    case HostCall::GetRenderer:
      seen = TarnCef_getPreviewRenderer("material");
      break;
  }
  const bool ended = plat::pumpMessagesUntil(kEndWithinMs, [&] { return finished.load(); });
  if (!ended) {
    // Let the handler go so that the thread can be joined, then fail.
    plat::pumpMessagesUntil(plat::INFINITE, [&] { return finished.load(); });
  }
  poll.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(reply, Message({":resp", {}}));

  Tarn::TarnRenderer* renderer = manager.getRenderer("material");
  if (GetParam() == HostCall::GetRenderer) {
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(renderer, seen);
    EXPECT_EQ(rendersdk_testing::standIn().TarnSdkTest_commitCount(renderer->handle()), 1u);
    // The renderer and its render thread go before the process ends.
    TarnCef_previewShutdown();
  } else {
    EXPECT_EQ(renderer, nullptr) << "the preview stopped when its renderer went";
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, BridgePreviewWaitConcurrencyTest,
                         ::testing::Values(HostCall::PreviewShutdown, HostCall::Retire,
                                           HostCall::GetRenderer),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

TEST_F(BridgeDispatchTest, PicturesFlowWhileTheHostShutsThePreviewsDown) {
  rendersdk_testing::standIn();
  TarnCef::testing::HeldUiClient ui;
  PreviewManager::instance().setActionsClient(TarnCef::currentActionsClient());
  TarnCef_previewStartup();
  ASSERT_EQ(request("initMaterialPreviewHandler", {"64", "48", "1", "1", "1", "1"}),
            Message({":resp", {}}));
  std::thread poll([] {
    request("assetSelected", {"/Mat"});
    for (int i = 0; i < 20; ++i)
      request("setParam",
              {"/Mat/Brdf", "diffuse", "AColor(0, " + std::to_string(i % 2) + ", 0, 1)"});
  });
  for (int i = 0; i < 20; ++i) {
    TarnCef_previewShutdown();
    TarnCef_getPreviewRenderer("material");
  }
  poll.join();
  PreviewManager::instance().retire();
  EXPECT_EQ(TarnCef_getPreviewRenderer("material"), nullptr);
}

}  // namespace

// Renderer callbacks arrive on the SDK's render thread with the renderer object and the user data
// given at attachment.
#include "rendersdk/testing/StandInSdk.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnSdkApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using rendersdk_testing::RendererHolder;
using rendersdk_testing::standIn;

// Shared by two threads: the handlers write it on the render thread and the test reads it on its
// own, so the fields after the condition variable are touched under the mutex. Its address is the
// user data given to the renderer, so it has to outlive that renderer; the tests declare it first
// for that reason.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  bool ready = false;
  std::thread::id readyThread;
  Tarn::TarnRenderer* readyRenderer = nullptr;
  void* readyUser = nullptr;
  void* readyObject = nullptr;
  int updates = 0;
  bool pngSigned = false;

  // The predicate is tested before sleeping, so a notification sent before this call is not lost.
  // After 30 seconds the result is false, and a missing callback fails the test instead of hanging
  // it.
  bool waitReady() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return ready; });
  }
};

void onReady(Tarn::TarnRenderer* renderer, void* user) {
  auto* seen = static_cast<Seen*>(user);
  std::lock_guard<std::mutex> lock(seen->mutex);
  seen->ready = true;
  seen->readyThread = std::this_thread::get_id();
  seen->readyRenderer = renderer;
  seen->readyUser = user;
  seen->changed.notify_all();
}

void onReadyWithObject(void* object, Tarn::TarnRenderer* renderer, void* user) {
  auto* seen = static_cast<Seen*>(user);
  {
    // This scope must end before onReady, which locks the same non-recursive mutex. The object is
    // stored before ready is set, so a woken waiter sees both.
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->readyObject = object;
  }
  onReady(renderer, user);
}

void onUpdated(Tarn::TarnRenderer*, TarnSdkImage* image, void* user) {
  auto* seen = static_cast<Seen*>(user);
  void* png = nullptr;
  size_t bytes = TarnSdkApi.TarnImage_compressToPng(image, 0, &png, 0);
  Tarn::SdkBuffer<unsigned char> owned(static_cast<unsigned char*>(png));
  // Locked only after the compression, so the test thread is not held up by it.
  std::lock_guard<std::mutex> lock(seen->mutex);
  ++seen->updates;
  // The length is tested first so that memcmp never reads a null or short buffer. Each update
  // overwrites the result of the one before.
  seen->pngSigned = bytes > 8 && std::memcmp(owned.get(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

TEST(RenderSdkRenderThread, ImageReadyArrivesOnTheRenderThreadWithTheUserData) {
  for (bool withObject : {false, true}) {
    SCOPED_TRACE(withObject);
    Seen seen;
    int object = 0;
    {
      // The inner scope destroys the renderer before the live count is read below.
      RendererHolder r;
      if (withObject) {
        r->setImageReadyHandler(&object, onReadyWithObject, &seen);
      } else {
        r->setImageReadyHandler(onReady, &seen);
      }
      r->setImageUpdatedHandler(onUpdated, &seen);
      ASSERT_EQ(TarnSdkApi.Tarn_TarnRenderer_startSync(r->handle()), 0);
      ASSERT_TRUE(seen.waitReady());
      // Declared after r and so unlocked before r is destroyed; a handler waiting for the mutex
      // can then finish while the renderer goes away.
      std::lock_guard<std::mutex> lock(seen.mutex);
      EXPECT_NE(seen.readyThread, std::this_thread::get_id());
      EXPECT_EQ(seen.readyRenderer, r.get());
      EXPECT_EQ(seen.readyUser, &seen);
      EXPECT_EQ(seen.readyObject, withObject ? &object : nullptr);
      EXPECT_GE(seen.updates, 1);
      EXPECT_TRUE(seen.pngSigned);
    }
    EXPECT_EQ(standIn().TarnSdkTest_liveRenderers(), 0);
  }
}

TEST(RenderSdkRenderThread, ReleaseDuringARenderStopsIt) {
  Seen seen;
  // Nothing waits for the image here: each round destroys the renderer right after the start, and
  // repeating it lets the release meet the render at different moments.
  for (int round = 0; round < 20; ++round) {
    RendererHolder r;
    r->setImageUpdatedHandler(onUpdated, &seen);
    r->setImageReadyHandler(onReady, &seen);
    ASSERT_EQ(TarnSdkApi.Tarn_TarnRenderer_startSync(r->handle()), 0);
  }
  EXPECT_EQ(standIn().TarnSdkTest_liveRenderers(), 0);
}

}  // namespace

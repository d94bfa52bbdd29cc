// A preview renderer's pending item passes between the Ruby thread, which replaces it with each
// request, and the renderer thread, whose image-ready handler writes the PNG and posts the item:
// each item is posted at most once or handed back to the thread that replaced it, never both, and
// every picture of the SDK is freed.
#include "pim/OnHdrImageReady.h"
#include "pim/OnIesImageReady.h"
#include "pim/PreviewRenderer.h"
#include "pim/SceneEventPoller.h"

#include "plat/testing/ScopedTempFolder.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/testing/StandInSdk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using rendersdk_testing::standIn;

// What happened to each item: how often it ran and how often it was destroyed.
struct Ledger {
  std::mutex m;
  std::map<int, int> ran;
  std::map<int, int> destroyed;

  int ranCount(int id) {
    std::lock_guard<std::mutex> g(m);
    return ran.count(id) ? ran[id] : 0;
  }
};

class CountedWork : public GenericCallback {
 public:
  CountedWork(Ledger& ledger, int id) : ledger_(ledger), id_(id) {}
  ~CountedWork() override {
    std::lock_guard<std::mutex> g(ledger_.m);
    ++ledger_.destroyed[id_];
  }
  int invoke() override {
    std::lock_guard<std::mutex> g(ledger_.m);
    ++ledger_.ran[id_];
    return 0;
  }

 private:
  Ledger& ledger_;
  int id_;
};

std::unique_ptr<pim::PreviewItem> item(Ledger& ledger, int id, const std::string& png) {
  auto made = std::make_unique<pim::PreviewItem>();
  made->work = std::make_unique<CountedWork>(ledger, id);
  made->pngPath = png;
  return made;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

class PimPreviewRendererConcurrency : public ::testing::Test {
 protected:
  // The render script is named before any renderer thread reads the environment.
  void useScript(const std::string& text) {
    writeFile(script_, text);
    ::setenv("TARNSDK_RENDER_SCRIPT", script_.c_str(), 1);
    standIn();
    poller_ = &sceneEventPoller();
  }
  void TearDown() override { ::unsetenv("TARNSDK_RENDER_SCRIPT"); }

  std::unique_ptr<pim::PreviewRenderer> newPreview(Tarn::TarnRenderer::ImageReadyHandler handler) {
    TarnRendererOptions options = pim::previewRendererOptions();
    return std::make_unique<pim::PreviewRenderer>(std::make_unique<Tarn::TarnRenderer>(options),
                                                  handler);
  }

  // Drains the poller until the item has run; false after 30 s.
  bool runUntilRan(Ledger& ledger, int id) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ledger.ranCount(id) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      poller_->drain(false);
      std::this_thread::yield();
    }
    return true;
  }

  plat::testing::ScopedTempFolder temp_{"pim-preview"};
  std::string script_ = temp_.file("render.script");
  SceneEventPoller* poller_ = nullptr;
};

// The first request's render is held; a second request replaces the item at once, and the first
// comes back to the replacing thread unposted. The render then posts the second item, once, after
// writing its PNG; a render without a pending item writes nothing.
TEST_F(PimPreviewRendererConcurrency, ARequestReplacedWhileRenderingPostsOnce) {
  const std::string go = temp_.file("go");
  useScript("wait " + go + "\n");
  const long allocations = standIn().TarnSdkTest_liveAllocations();
  Ledger ledger;
  std::map<int, int> expectedRan;
  for (auto handler : {&pim::onIesImageReady, &pim::onHdrImageReady}) {
    SCOPED_TRACE(handler == &pim::onIesImageReady ? "ies" : "hdr");
    std::remove(go.c_str());
    std::unique_ptr<pim::PreviewRenderer> preview = newPreview(handler);
    TarnSdkRenderer* h = preview->renderer().handle();
    const int base = handler == &pim::onIesImageReady ? 0 : 10;
    const std::string first = temp_.file("first" + std::to_string(base) + ".png");
    const std::string second = temp_.file("second" + std::to_string(base) + ".png");

    EXPECT_EQ(preview->replacePending(item(ledger, base + 1, first)), nullptr);
    TarnSdkApi.Tarn_TarnRenderer_render(h);
    std::unique_ptr<pim::PreviewItem> back =
        preview->replacePending(item(ledger, base + 2, second));
    ASSERT_NE(back, nullptr);
    back.reset();                            // never posted: the replacing thread destroys it
    TarnSdkApi.Tarn_TarnRenderer_render(h);  // the held render is still running
    writeFile(go, "");
    ASSERT_TRUE(runUntilRan(ledger, base + 2));
    EXPECT_TRUE(exists(second));
    EXPECT_FALSE(exists(first));

    // A render with nothing pending posts nothing: the next request's render starts only after
    // it ended, and only that request's item follows.
    TarnSdkApi.Tarn_TarnRenderer_render(h);
    EXPECT_EQ(preview->replacePending(item(ledger, base + 3, second)), nullptr);
    TarnSdkApi.Tarn_TarnRenderer_render(h);
    ASSERT_TRUE(runUntilRan(ledger, base + 3));
    preview.reset();  // releasing waits for a render
    poller_->drain(false);
    expectedRan[base + 2] = 1;
    expectedRan[base + 3] = 1;
    std::lock_guard<std::mutex> g(ledger.m);
    EXPECT_EQ(ledger.ran, expectedRan);
    EXPECT_EQ(ledger.destroyed[base + 1], 1);
    EXPECT_EQ(ledger.destroyed[base + 2], 1);
    EXPECT_EQ(ledger.destroyed[base + 3], 1);
    EXPECT_EQ(poller_->pendingCount(), 0u);
  }
  EXPECT_EQ(standIn().TarnSdkTest_liveAllocations(), allocations) << "every picture was freed";
}

// Many requests while renders finish: every item is either posted and run once, or handed back to
// the requesting thread, and destroyed once. A PNG that cannot be written sends its item to the
// Ruby thread only to be destroyed.
TEST_F(PimPreviewRendererConcurrency, RacingRequestsPostEachItemAtMostOnce) {
  useScript("# no steps: each render ends at once\n");
  Ledger ledger;
  std::unique_ptr<pim::PreviewRenderer> preview = newPreview(&pim::onIesImageReady);
  TarnSdkRenderer* h = preview->renderer().handle();
  const std::string png = temp_.file("race.png");
  const std::string unwritable = temp_.file("no/such/folder/race.png");
  constexpr int kRequests = 200;
  int handedBack = 0;
  for (int i = 1; i <= kRequests; ++i) {
    if (preview->replacePending(item(ledger, i, i % 7 == 0 ? unwritable : png))) ++handedBack;
    TarnSdkApi.Tarn_TarnRenderer_render(h);
    if (i % 10 == 0) poller_->drain(false);
  }
  // A last request whose render surely starts after every earlier one ended.
  const int last = kRequests + 1;
  preview->replacePending(item(ledger, last, png));
  TarnSdkApi.Tarn_TarnRenderer_render(h);
  ASSERT_TRUE(runUntilRan(ledger, last));
  preview.reset();
  poller_->drain(false);

  std::lock_guard<std::mutex> g(ledger.m);
  int ran = 0;
  for (int i = 1; i <= last; ++i) {
    EXPECT_EQ(ledger.destroyed[i], 1) << "item " << i;
    EXPECT_LE(ledger.ran[i], 1) << "item " << i;
    if (i % 7 == 0) {
      EXPECT_EQ(ledger.ran[i], 0) << "item " << i << " had no PNG written";
    }
    ran += ledger.ran[i];
  }
  EXPECT_GE(ran, 1);
  EXPECT_LE(ran + handedBack, last);
}

}  // namespace

// The renderer object: creation with its options and failures, release, hosts.
#include "RecordingSdk.h"
#include "rendersdk/testing/StandInSdk.h"

#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

#include <gtest/gtest.h>

namespace {

using rendersdk_testing::RecordingSdk;
using rendersdk_testing::RendererHolder;
using rendersdk_testing::standIn;

// The static gives the same non-null address on every call, so handles can be compared for
// equality. There is only one char behind it, so it suits an SDK that treats the handle as opaque.
TarnSdkRenderer* fakeHandle() {
  static char storage;
  return reinterpret_cast<TarnSdkRenderer*>(&storage);
}

TEST(RenderSdkTarnRenderer, ReleaseDetachesTwelveHandlersAndKeepsCloseAndFrameBufferClosed) {
  // Declared before the renderer and so destroyed after it: calls made by the renderer's
  // destructor still find the recorder alive.
  RecordingSdk sdk;
  RecordingSdk::createAnswers(fakeHandle(), 0);
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  Tarn::TarnRenderer renderer(options);
  ASSERT_EQ(renderer.handle(), fakeHandle());
  renderer.release();
  // The comparison covers order and count as well as names. The twelve detachments must come
  // before "release", and a detachment of the close or frame-buffer-closed handler would be an
  // extra entry and fail the test.
  const std::vector<std::string> expected = {
      "create",
      "setBucketInitCallback(null)",
      "setBucketReadyCallback(null)",
      "setBucketFailedCallback(null)",
      "setRenderStartCallback(null)",
      "setImageUpdatedCallback(null)",
      "setImageReadyCallback(null)",
      "setDumpMessageCallback(null)",
      "setSequenceStartCallback(null)",
      "setSequenceDoneCallback(null)",
      "setProgressCallback(null)",
      "setRenderViewChangedCallback(null)",
      "setRenderLastCallback(null)",
      "release",
  };
  EXPECT_EQ(RecordingSdk::calls(), expected);
  EXPECT_EQ(renderer.handle(), fakeHandle());  // the field keeps its value
}

TEST(RenderSdkTarnRenderer, RefusedCreationThrowsAndLeavesNothingToRelease) {
  struct Case {
    int64_t code;
    std::string message;
    std::vector<std::string> calls;
  };
  // A null handle means refusal even with code 0. Code 0 has no SDK text to ask for, so the
  // message is a fixed one and "create" is the only call; code 7 costs a second call that fetches
  // its text.
  const Case cases[] = {
      {0, "Instantiation error.", {"create"}},
      {7, "The fake refuses.", {"create", "getErrorTextStringFromErrorCode 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new recorder for each case, as the expected lists hold the calls of one case only.
    RecordingSdk sdk;
    RecordingSdk::createAnswers(nullptr, c.code);
    TarnRendererOptions options;
    // Built without options and created in a second step, so that the object survives the
    // exception and its handle and error code can be examined. A throwing constructor would leave
    // no object to ask.
    Tarn::TarnRenderer renderer;
    try {
      renderer.create(options);
      FAIL() << "created";
    } catch (const Tarn::TarnException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(renderer.handle(), nullptr);
    EXPECT_EQ(renderer.errorCode(), c.code);
    // With a null handle this must reach the SDK with neither detachments nor a release, so the
    // recorded calls stay those of the failed creation.
    renderer.release();
    EXPECT_EQ(RecordingSdk::calls(), c.calls);
  }
}

TEST(RenderSdkTarnRenderer, TheSdkSeesTheOptionsAndTheirOwnTexts) {
  RecordingSdk sdk;
  RecordingSdk::createAnswers(fakeHandle(), 0);
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  // The texts are set after startupTest() has returned, so the pointers the SDK sees have to match
  // the strings as they are at creation.
  options.firstText = "first";
  options.secondText = "second";
  Tarn::TarnRenderer renderer(options);
  TarnSdkRendererOptions seen = RecordingSdk::lastOptions();
  EXPECT_EQ(seen.firstNumber, 0);
  EXPECT_EQ(seen.secondNumber, 0);
  EXPECT_EQ(seen.thirdNumber, 0);
  EXPECT_EQ(seen.fourthNumber, -1);
  EXPECT_EQ(seen.realNumber, -1.0f);
  EXPECT_EQ(seen.fifthNumber, -1);
  EXPECT_EQ(seen.processorCount, 0);
  EXPECT_EQ(seen.spareNumber, 0);
  EXPECT_EQ(seen.flagsA, 7);
  EXPECT_EQ(seen.flagsB, 3);
  // Both sides are char pointers, so this compares addresses, not characters: the SDK is handed
  // the buffers of the caller's own strings. The pointers in seen are good only while options
  // lives unchanged.
  EXPECT_EQ(seen.firstTextPointer, options.firstText.c_str());
  EXPECT_EQ(seen.secondTextPointer, options.secondText.c_str());
  EXPECT_EQ(RecordingSdk::lastFirstText(), "first");

  // A copy carries the numbers and the texts, not the pointers.
  TarnRendererOptions copy(options);
  EXPECT_EQ(copy.flagsA, 7);
  EXPECT_EQ(copy.firstText, "first");
  // A copied pointer would still lead into the source's string and dangle once the source is gone,
  // so copying and assigning both leave it null.
  EXPECT_EQ(copy.firstTextPointer, nullptr);
  EXPECT_EQ(copy.secondTextPointer, nullptr);
  TarnRendererOptions assigned;
  assigned = options;
  EXPECT_EQ(assigned.fourthNumber, -1);
  EXPECT_EQ(assigned.secondText, "second");
  EXPECT_EQ(assigned.firstTextPointer, nullptr);
}

TEST(RenderSdkTarnRenderer, StandInRefusalCarriesTheSdkText) {
  auto hooks = standIn();
  hooks.TarnSdkTest_failCreate(1, 1);
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  try {
    Tarn::TarnRenderer renderer(options);
    FAIL() << "created";
  } catch (const std::exception& e) {  // the family is caught as a standard exception too
    EXPECT_EQ(std::string(e.what()), "The renderer licence could not be obtained.");
  }
  hooks.TarnSdkTest_failCreate(0, 0);
  EXPECT_EQ(hooks.TarnSdkTest_liveRenderers(), 0);
}

TEST(RenderSdkTarnRenderer, HostsAndAutoCommitFlag) {
  // Taken before the renderer exists, so the check at the end measures only what this test
  // allocates, including the host texts, and not what was live already.
  const long before = standIn().TarnSdkTest_liveAllocations();
  {
    // The scope ends the renderer before the two counts are compared.
    RendererHolder r;
    EXPECT_EQ(r->getAllHosts(), "");
    ASSERT_EQ(TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(r->handle(), "10.0.0.1;10.0.0.2"), 0);
    EXPECT_EQ(r->getAllHosts(), "10.0.0.1;10.0.0.2");
    EXPECT_TRUE(r->autoCommit());
    EXPECT_EQ(r->autoCommitFlag(), 1);
    r->setAutoCommit(false);
    EXPECT_EQ(r->autoCommitFlag(), 0);
  }
  EXPECT_EQ(standIn().TarnSdkTest_liveAllocations(), before);
  EXPECT_EQ(standIn().TarnSdkTest_liveRenderers(), 0);
}

}  // namespace

// The pieces of the renderer layer that the extension module uses on its own: the trampolines of
// the module's events, the region, options and host queries, the text accessors of a plugin and the
// matrix-vector product.
#include "RecordingSdk.h"
#include "rendersdk/testing/StandInSdk.h"

#include "rendersdk/MultiplyMatrixVector.h"
#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rendersdk_testing::RecordingSdk;
using rendersdk_testing::RendererHolder;
using rendersdk_testing::standIn;
using Tarn::TarnRenderer;

// What the fake setters received, per event: the SDK-side function and the user pointer.
struct Slot {
  // The setters take callbacks of different types, so the pointer is kept in one neutral function
  // type and must be cast back to its real type before it is called.
  void (*fn)() = nullptr;
  void* user = nullptr;
};
// Indexed by the event's value. SetUp nulls every slot, so a callback captured in one test cannot
// be mistaken for one attached in the next.
Slot g_slots[TarnRenderer::EventCount];

// The event is a template argument because a table entry is a plain function pointer with no room
// for state: each instantiation knows its own slot. Fn has to be the exact callback type of the
// entry, or the assignment in SetUp does not compile.
template <TarnRenderer::Event E, class Fn>
void captureSetter(TarnSdkRenderer*, Fn fn, void* user) {
  g_slots[E] = Slot{reinterpret_cast<void (*)()>(fn), user};
}

// What the handlers were called with.
std::vector<std::string> g_heard;
// Only its address matters: who() compares the object pointer with it.
int g_object;

// Turns the pointers a handler received into comparable text, for example "object renderer ud".
// The user data is read as a null-terminated string, so every handler here must be attached with
// one.
std::string who(void* object, TarnRenderer* renderer, void* userData) {
  return std::string(object == &g_object ? "object " : "plain ") +
         (renderer ? "renderer " : "no-renderer ") + static_cast<const char*>(userData);
}

void plainHandler(TarnRenderer* r, void* ud) { g_heard.push_back(who(nullptr, r, ud)); }
// The object form takes the object ahead of the renderer; the plain forms pass null to who() and
// so report "plain".
void objectPlainHandler(void* o, TarnRenderer* r, void* ud) { g_heard.push_back(who(o, r, ud)); }
void dumpHandler(TarnRenderer* r, const char* m, int level, void* ud) {
  g_heard.push_back(who(nullptr, r, ud) + " " + m + " " + std::to_string(level));
}
void progressHandler(TarnRenderer* r, const char* m, int p, int t, void* ud) {
  g_heard.push_back(who(nullptr, r, ud) + " " + m + " " + std::to_string(p) + "/" +
                    std::to_string(t));
}
void objectProgressHandler(void* o, TarnRenderer* r, const char* m, int p, int t, void* ud) {
  g_heard.push_back(who(o, r, ud) + " " + m + " " + std::to_string(p) + "/" + std::to_string(t));
}
void lastHandler(TarnRenderer* r, int flag, void* ud) {
  g_heard.push_back(who(nullptr, r, ud) + " " + std::to_string(flag));
}
void objectLastHandler(void* o, TarnRenderer* r, int flag, void* ud) {
  g_heard.push_back(who(o, r, ud) + " " + std::to_string(flag));
}
// The image is only tested for null and never dereferenced, so a test may pass any address as the
// image.
void updatedHandler(TarnRenderer* r, TarnSdkImage* image, void* ud) {
  g_heard.push_back(who(nullptr, r, ud) + (image ? " image" : " no-image"));
}

// Drops the handler's type to the single form setEventHandler accepts. The compiler can then no
// longer check the signature, so each caller must pair the handler with the right event and with
// whether an object is given.
template <class F>
void (*erase(F f))() {
  return reinterpret_cast<void (*)()>(f);
}

// A non-null address that stays the same on every call. The fakes never look behind the handle, so
// one byte of storage is enough.
TarnSdkRenderer* fakeHandle() {
  static char storage;
  return reinterpret_cast<TarnSdkRenderer*>(&storage);
}

class RenderSdkTrampolineTest : public ::testing::Test {
 public:
  // Gives the captured callback its type back; Fn must be the type the event's setter was given.
  // It is public because the raise lambdas call it through a reference to this base class, which
  // protected access would not allow from the derived test class. EXPECT is used since ASSERT
  // cannot stand in a function that returns a value.
  template <class Fn>
  Fn sdkSide(TarnRenderer::Event e) {
    EXPECT_EQ(g_slots[e].user, renderer_.get()) << "the renderer object is the user pointer";
    return reinterpret_cast<Fn>(g_slots[e].fn);
  }

 protected:
  // The sdk_ member has already filled the table with recording fakes. Nine of the setters are
  // replaced here by capturing ones, and the renderer is made last, so that whatever its
  // constructor calls meets the finished table.
  void SetUp() override {
    for (Slot& s : g_slots) s = Slot{};
    g_heard.clear();
    // Has to precede the renderer's construction, because the create fake hands out this handle
    // and error code 0.
    RecordingSdk::createAnswers(fakeHandle(), 0);
    TarnSdkApi.Tarn_TarnRenderer_setRenderStartCallback =
        &captureSetter<TarnRenderer::RenderStart, TarnSdkPlainCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback =
        &captureSetter<TarnRenderer::ImageReady, TarnSdkPlainCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setRendererCloseCallback =
        &captureSetter<TarnRenderer::RendererClose, TarnSdkPlainCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setSequenceStartCallback =
        &captureSetter<TarnRenderer::SequenceStart, TarnSdkPlainCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setSequenceDoneCallback =
        &captureSetter<TarnRenderer::SequenceDone, TarnSdkPlainCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback =
        &captureSetter<TarnRenderer::ImageUpdated, TarnSdkImageUpdatedCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setDumpMessageCallback =
        &captureSetter<TarnRenderer::DumpMessage, TarnSdkDumpMessageCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setProgressCallback =
        &captureSetter<TarnRenderer::Progress, TarnSdkProgressCallback>;
    TarnSdkApi.Tarn_TarnRenderer_setRenderLastCallback =
        &captureSetter<TarnRenderer::RenderLast, TarnSdkRenderLastCallback>;
    options_ = TarnRendererOptions::startupTest();
    renderer_ = std::make_unique<TarnRenderer>(options_);
  }

  // Declared first and therefore destroyed last: the renderer goes away while the fakes are still
  // in the table, and only then is the saved table put back.
  RecordingSdk sdk_;
  TarnRendererOptions options_;
  std::unique_ptr<TarnRenderer> renderer_;
};

// Each event's trampoline, raised as the SDK raises it, reaches its handler with the renderer
// object first and the forwarded arguments; a record without object calls a plain function.
TEST_F(RenderSdkTrampolineTest, EachEventReachesItsHandlerWithTheForwardedArguments) {
  char ud[] = "ud";
  using E = TarnRenderer::Event;
  // A non-null object calls for a handler that takes the object first, so object and handler have
  // to be chosen together.
  struct Case {
    const char* name;
    E event;
    void* object;
    void (*handler)();
    std::function<void(RenderSdkTrampolineTest&)> raise;
    std::string heard;
  };
  // For the events whose callback takes nothing but the user pointer. The slot is read when the
  // event is raised, not when the case is built, since no handler is attached yet at that point.
  auto plain = [](E e) {
    return [e](RenderSdkTrampolineTest& t) { t.sdkSide<TarnSdkPlainCallback>(e)(g_slots[e].user); };
  };
  // Static so that the lambda below can use it without a capture; only its address is passed on.
  static int image;
  const std::vector<Case> cases = {
      {"render start", E::RenderStart, nullptr, erase(&plainHandler), plain(E::RenderStart),
       "plain renderer ud"},
      {"render start with object", E::RenderStart, &g_object, erase(&objectPlainHandler),
       plain(E::RenderStart), "object renderer ud"},
      {"image ready", E::ImageReady, nullptr, erase(&plainHandler), plain(E::ImageReady),
       "plain renderer ud"},
      {"renderer close", E::RendererClose, nullptr, erase(&plainHandler), plain(E::RendererClose),
       "plain renderer ud"},
      {"sequence start", E::SequenceStart, &g_object, erase(&objectPlainHandler),
       plain(E::SequenceStart), "object renderer ud"},
      {"sequence done", E::SequenceDone, nullptr, erase(&plainHandler), plain(E::SequenceDone),
       "plain renderer ud"},
      {"image updated", E::ImageUpdated, nullptr, erase(&updatedHandler),
       [](RenderSdkTrampolineTest& t) {
         // The callback has four parameters, but the handler is given only the image besides the
         // renderer and its user data, so the first two can be null and 0.
         t.sdkSide<TarnSdkImageUpdatedCallback>(E::ImageUpdated)(
             nullptr, 0, reinterpret_cast<TarnSdkImage*>(&image), g_slots[E::ImageUpdated].user);
       },
       "plain renderer ud image"},
      {"dump message", E::DumpMessage, nullptr, erase(&dumpHandler),
       [](RenderSdkTrampolineTest& t) {
         t.sdkSide<TarnSdkDumpMessageCallback>(E::DumpMessage)("a line", 3,
                                                               g_slots[E::DumpMessage].user);
       },
       "plain renderer ud a line 3"},
      {"progress", E::Progress, nullptr, erase(&progressHandler),
       [](RenderSdkTrampolineTest& t) {
         t.sdkSide<TarnSdkProgressCallback>(E::Progress)("Loading", 1, 4,
                                                         g_slots[E::Progress].user);
       },
       "plain renderer ud Loading 1/4"},
      {"progress with object", E::Progress, &g_object, erase(&objectProgressHandler),
       [](RenderSdkTrampolineTest& t) {
         // A position beyond the total is forwarded as it is: 150 of 100 arrives as "150/100", not
         // clamped.
         t.sdkSide<TarnSdkProgressCallback>(E::Progress)("Rendering", 150, 100,
                                                         g_slots[E::Progress].user);
       },
       "object renderer ud Rendering 150/100"},
  };
  // All cases share one renderer, so a later case for the same event also shows that a new record
  // replaces the old one, as with render start first without and then with an object.
  for (const Case& c : cases) {
    g_heard.clear();
    // Asserted because raising the event after a failed attach could call through a null slot.
    ASSERT_TRUE(renderer_->setEventHandler(c.event, c.object, c.handler, ud)) << c.name;
    c.raise(*this);
    // Comparing the whole list also proves that the handler ran exactly once.
    EXPECT_EQ(g_heard, std::vector<std::string>{c.heard}) << c.name;
  }
}

// The render-last flag byte reaches the handler as its lowest bit.
TEST_F(RenderSdkTrampolineTest, RenderLastPassesTheLowestBitOfTheFlagByte) {
  char ud[] = "ud";
  struct Case {
    unsigned char byte;
    const char* heard;
  };
  // Values such as 2 and 254 tell a lowest-bit test from a non-zero test: 254 is binary 11111110,
  // so the handler gets 0, while 3 is binary 11 and gives 1.
  const Case cases[] = {{0, "0"}, {1, "1"}, {2, "0"}, {3, "1"}, {254, "0"}, {255, "1"}};
  for (bool withObject : {false, true}) {
    renderer_->setEventHandler(TarnRenderer::RenderLast, withObject ? &g_object : nullptr,
                               withObject ? erase(&objectLastHandler) : erase(&lastHandler), ud);
    for (const Case& c : cases) {
      g_heard.clear();
      sdkSide<TarnSdkRenderLastCallback>(TarnRenderer::RenderLast)(
          c.byte, g_slots[TarnRenderer::RenderLast].user);
      // Guards the index below: with no call recorded there would be no first element.
      ASSERT_EQ(g_heard.size(), 1u);
      EXPECT_EQ(g_heard[0],
                std::string(withObject ? "object" : "plain") + " renderer ud " + c.heard)
          << int(c.byte);
    }
  }
}

// A null handler detaches: the setter gets null, and a late call through the old trampoline finds
// no handler; events the module does not attach are refused.
TEST_F(RenderSdkTrampolineTest, DetachingAndEventsWithoutTrampoline) {
  char ud[] = "ud";
  renderer_->setEventHandler(TarnRenderer::Progress, nullptr, erase(&progressHandler), ud);
  // The callback and its user pointer are saved before detaching, because the detach overwrites
  // the slot with nulls.
  auto trampoline = sdkSide<TarnSdkProgressCallback>(TarnRenderer::Progress);
  void* user = g_slots[TarnRenderer::Progress].user;
  EXPECT_TRUE(renderer_->setEventHandler(TarnRenderer::Progress, nullptr, nullptr, nullptr));
  EXPECT_EQ(g_slots[TarnRenderer::Progress].fn, nullptr);
  EXPECT_EQ(g_slots[TarnRenderer::Progress].user, nullptr);
  // The user pointer still names the living renderer, so the trampoline does run; it has to notice
  // the empty record and return without calling anything.
  trampoline("late", 1, 2, user);
  EXPECT_TRUE(g_heard.empty());
  // The refusal must also leave the record untouched, which the null handler below confirms.
  EXPECT_FALSE(
      renderer_->setEventHandler(TarnRenderer::BucketInit, nullptr, erase(&plainHandler), ud));
  EXPECT_EQ(renderer_->record(TarnRenderer::BucketInit).handler, nullptr);
}

class RenderSdkQueriesTest : public ::testing::Test {
 protected:
  // The holder is built by its member initializer, so this count is taken with the renderer
  // already alive. TearDown releases the renderer first and then expects the same number.
  void SetUp() override { allocationsBefore_ = standIn().TarnSdkTest_liveAllocations(); }
  void TearDown() override {
    holder_.reset();
    EXPECT_EQ(standIn().TarnSdkTest_liveAllocations(), allocationsBefore_)
        << "every block the SDK handed out went back";
  }
  TarnRenderer* r() { return holder_->get(); }
  // Creates the plugin through the table directly, with 1 as the auto-commit argument. The id
  // starts at -1, so a failed creation ends in a handle that names no plugin.
  Tarn::RenderPlugin make(const char* name, const char* cls) {
    int64_t id = -1;
    TarnSdkApi.Tarn_TarnRenderer_newPlugin(r()->handle(), name, cls, 1, &id);
    return Tarn::RenderPlugin::fromId(r(), id);
  }

  std::unique_ptr<RendererHolder> holder_ = std::make_unique<RendererHolder>();
  long allocationsBefore_ = 0;
};

// getRenderOptions copies numbers, flags and texts, never the SDK's pointers; null texts are empty.
TEST_F(RenderSdkQueriesTest, RenderOptionsAreCopiedWithTheirTexts) {
  TarnRendererOptions fresh = r()->getRenderOptions();
  EXPECT_EQ(fresh.firstText, "");
  EXPECT_EQ(fresh.secondText, "");
  EXPECT_EQ(fresh.firstTextPointer, nullptr);

  TarnRendererOptions set = TarnRendererOptions::startupTest();
  set.thirdNumber = -1;
  set.processorCount = 6;
  set.flagsA = 0x0f;
  set.flagsB = 0x02;
  set.firstText = "first";
  set.secondText = "second";
  // Has to come after the texts are assigned, since changing a std::string can invalidate pointers
  // to its characters.
  set.pointAtOwnTexts();
  ASSERT_EQ(TarnSdkApi.Tarn_TarnRenderer_setRenderOptions(r()->handle(), &set), 0);
  TarnRendererOptions got = r()->getRenderOptions();
  EXPECT_EQ(got.thirdNumber, -1);
  // This number and the real number below are not set above, so their -1 comes from the
  // startupTest preset.
  EXPECT_EQ(got.fourthNumber, -1);
  EXPECT_EQ(got.realNumber, -1.0f);
  EXPECT_EQ(got.processorCount, 6);
  EXPECT_EQ(got.flagsA, 0x0f);
  EXPECT_EQ(got.flagsB, 0x02);
  EXPECT_EQ(got.firstText, "first");
  EXPECT_EQ(got.secondText, "second");
  // The copy owns its texts as strings and carries no address of SDK memory that could outlive its
  // block.
  EXPECT_EQ(got.firstTextPointer, nullptr);
  EXPECT_EQ(got.secondTextPointer, nullptr);
}

// Regions come out whatever the result: zeros and false before one is set.
TEST_F(RenderSdkQueriesTest, RegionsAndActiveHosts) {
  // Starting at 9 shows that the outputs are written even when the query returns false.
  int32_t l = 9, t = 9, w = 9, h = 9;
  EXPECT_FALSE(r()->getRenderRegion(l, t, w, h));
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{0, 0, 0, 0}));
  const TarnSdkRenderRegion region{10, 20, 300, 400};
  TarnSdkApi.Tarn_TarnRenderer_setRenderRegion(r()->handle(), &region);
  EXPECT_TRUE(r()->getRenderRegion(l, t, w, h));
  EXPECT_EQ((std::vector<int32_t>{l, t, w, h}), (std::vector<int32_t>{10, 20, 300, 400}));

  int32_t sw = 9, sh = 9;
  float cl = 9, ct = 9, cw = 9, ch = 9;
  EXPECT_FALSE(r()->getCropRegion(sw, sh, cl, ct, cw, ch));
  EXPECT_EQ(sw, 0);
  EXPECT_EQ(ch, 0.0f);
  // The fractions are exact in binary floating point, so the comparisons below can demand
  // equality.
  const TarnSdkCropRegion crop{800, 600, 0.25f, 0.5f, 100.5f, 200.75f};
  TarnSdkApi.Tarn_TarnRenderer_setCropRegion(r()->handle(), &crop);
  EXPECT_TRUE(r()->getCropRegion(sw, sh, cl, ct, cw, ch));
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
  EXPECT_EQ(cl, 0.25f);
  EXPECT_EQ(ct, 0.5f);
  EXPECT_EQ(cw, 100.5f);
  EXPECT_EQ(ch, 200.75f);

  EXPECT_EQ(r()->getActiveHosts(), "");
  TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(r()->handle(), "10.0.0.1;10.0.0.2");
  EXPECT_EQ(r()->getActiveHosts(), "10.0.0.1;10.0.0.2");
}

// getStringProperty answers only values of the text code; every buffer goes back to the SDK.
TEST_F(RenderSdkQueriesTest, StringPropertiesOnlyFromTextValues) {
  Tarn::RenderPlugin bench = make("bench", "BenchMaterial");
  ASSERT_TRUE(bench.setPropertyText("t0", "a text of 17 byte"));
  // The text "42" is stored as a number in this property, which is why getStringProperty finds no
  // text there while getValueText further down still renders "42".
  ASSERT_TRUE(bench.setPropertyText("i0", "42"));
  struct Case {
    const char* property;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {"t0", "a text of 17 byte", true},
      {"i0", "", false},  // a number
      {"t1", "", false},  // no such property
      {"f0", "", false},  // never set
  };
  for (const Case& c : cases) {
    // Preset to the opposite of the expected answer, so the check fails if the call leaves the
    // flag alone.
    bool found = !c.found;
    EXPECT_EQ(bench.getStringProperty(c.property, found), c.text) << c.property;
    EXPECT_EQ(found, c.found) << c.property;
    EXPECT_EQ(bench.getStringProperty(c.property), c.text) << c.property;
  }
  std::string text;
  EXPECT_TRUE(bench.getValueText("i0", text));
  EXPECT_EQ(text, "42");
  EXPECT_EQ(bench.getValueText(std::string("i0")), "42");
  // The text still holds "42" from the read above; a failed read has to clear it.
  EXPECT_FALSE(bench.getValueText("f0", text));
  EXPECT_EQ(text, "");
}

TEST(RenderSdkMatrixVector, ColumnsTimesTheVectorWithoutOffset) {
  // Columns (1, 2, 3), (4, 5, 6), (7, 8, 9): the row-major matrix [[1,4,7],[2,5,8],[3,6,9]].
  const Tarn::Matrix3 m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // A unit vector picks out one column. Reading the nine numbers row by row would give (1, 4, 7)
  // here instead.
  EXPECT_EQ(Tarn::multiplyMatrixVector(m, {1, 0, 0}), (Tarn::Vector3{1, 2, 3}));
  EXPECT_EQ(Tarn::multiplyMatrixVector(m, {0, 0, 1}), (Tarn::Vector3{7, 8, 9}));
  // First component: 1*1 + 4*(-1) + 7*0.5 = 0.5; the second is 2 - 5 + 4 = 1 and the third 3 - 6 +
  // 4.5 = 1.5.
  EXPECT_EQ(Tarn::multiplyMatrixVector(m, {1, -1, 0.5f}), (Tarn::Vector3{0.5f, 1, 1.5f}));
}

}  // namespace

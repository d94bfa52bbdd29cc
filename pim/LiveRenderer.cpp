/*
 * Keeps one SDK renderer in the module state and connects its events to Ruby and to the progress
 * object. Callers obtain it through ensureLiveRenderer or the raising accessors; creation also
 * attaches the handlers, which post named events. The two handlers that touch progress do so
 * before posting, so the progress is already updated when the event is queued.
 */
#include "pim/LiveRenderer.h"

#include "pim/ModuleState.h"
#include "pim/ProgressInfo.h"
#include "pim/RubyBoundary.h"
#include "pim/RubySymbolCallback.h"
#include "pim/TarnCefApi.h"

#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <memory>

namespace pim {

namespace {

constexpr double kProgressSeconds = 0.5;
constexpr const char* kProgressWindow = "progressWindow";
constexpr const char* kNoRenderer = "Could not get instance of TarnRenderer";

// The name is a template argument because the handler signature has no slot for it. Such an
// argument must be an array with static storage, not a string literal, hence the named arrays
// below.
template <const char* Name>
void postEvent(Tarn::TarnRenderer*, void*) {
  postRendererEvent(Name);
}

void postRenderLast(Tarn::TarnRenderer*, int, void*) { postRendererEvent("renderLast"); }
void postImageUpdated(Tarn::TarnRenderer*, TarnSdkImage*, void*) {
  postRendererEvent("rtImageUpdated");
}

constexpr char kRenderStarted[] = "renderStarted";
constexpr char kRenderClosed[] = "renderClosed";
constexpr char kSequenceStart[] = "sequenceStart";

// The SDK takes one untyped function pointer for all events, so the compiler no longer checks
// signatures: each handler must match the parameters its event is called with.
template <class F>
void (*asHandler(F f))() {
  return reinterpret_cast<void (*)()>(f);
}

void attachHandlers(Tarn::TarnRenderer& r) {
  using R = Tarn::TarnRenderer;
  r.setEventHandler(R::RenderLast, nullptr, asHandler(&postRenderLast), nullptr);
  r.setEventHandler(R::ImageUpdated, nullptr, asHandler(&postImageUpdated), nullptr);
  r.setEventHandler(R::RenderStart, nullptr, asHandler(&postEvent<kRenderStarted>), nullptr);
  r.setEventHandler(R::RendererClose, nullptr, asHandler(&postEvent<kRenderClosed>), nullptr);
  r.setEventHandler(R::ImageReady, nullptr, asHandler(&onImageReady), nullptr);
  r.setEventHandler(R::SequenceStart, nullptr, asHandler(&postEvent<kSequenceStart>), nullptr);
  r.setEventHandler(R::SequenceDone, nullptr, asHandler(&onSequenceDone), nullptr);
}

}  // namespace

bool isFinishedState(int state) { return state == 1 || state == 2 || state == 4; }

Tarn::TarnRenderer* liveRenderer() { return moduleState().liveRenderer; }

TarnRendererOptions liveRendererCreationOptions() {
  return TarnRendererOptions::withFlags(0, 7, 2);
}

// Only a TarnException is absorbed; any other exception passes to the caller. After a refusal the
// pointer stays null, so the next call tries again.
void ensureLiveRenderer() {
  ModuleState& state = moduleState();
  if (state.liveRenderer) return;
  TarnRendererOptions options = liveRendererCreationOptions();
  std::unique_ptr<Tarn::TarnRenderer> made;
  try {
    made = std::make_unique<Tarn::TarnRenderer>(options);
  } catch (const Tarn::TarnException&) {
    return;  // the SDK refused: no live renderer, nothing reported
  }
  state.liveRenderer = made.release();
  attachHandlers(*state.liveRenderer);
  // Either entry of the function tables may be null; the window is then left where it is.
  if (TarnCefApi.TarnCef_reparentWindow && TarnSdkApi.Tarn_TarnRenderer_getTfbWindowHandle)
    TarnCefApi.TarnCef_reparentWindow(
        TarnSdkApi.Tarn_TarnRenderer_getTfbWindowHandle(state.liveRenderer->handle()));
}

Tarn::TarnRenderer& liveRendererOrCreate() {
  ensureLiveRenderer();
  return liveRendererOrRaise();
}

Tarn::TarnRenderer& liveRendererOrRaise() {
  Tarn::TarnRenderer* r = liveRenderer();
  if (!r) raiseRuby(rb_eStandardError, kNoRenderer);
  return *r;
}

void releaseLiveRenderer() {
  ModuleState& state = moduleState();
  // The module's pointer is cleared before release runs, so code that asks for the renderer
  // meanwhile gets null. The unique_ptr then deletes the object, even if release throws.
  std::unique_ptr<Tarn::TarnRenderer> owned(state.liveRenderer);
  state.liveRenderer = nullptr;
  if (owned) owned->release();
}

TarnCef::ProgressInfo& progressInfo() {
  ModuleState& state = moduleState();
  if (!state.progress) state.progress = new TarnCef::ProgressInfo;  // lives with the module
  return *state.progress;
}

void armProgress() {
  TarnCef::ProgressInfo& progress = progressInfo();
  progress.start(kProgressSeconds);
  // Nothing here creates a renderer, so the pointer passed may be null; make the renderer first if
  // its handlers are to be attached.
  progress.attach(liveRenderer(), true);
  if (moduleState().progressAtRender) TarnCefApi.TarnCef_windowShowInactive(kProgressWindow);
}

void onImageReady(Tarn::TarnRenderer* renderer, void*) {
  if (renderer && renderer->handle() &&
      isFinishedState(TarnSdkApi.Tarn_TarnRenderer_getState(renderer->handle()))) {
    // Reads the stored pointer instead of calling progressInfo, which could create the object, and
    // with it the timer, on the renderer's thread. State 3, for example, posts the event without
    // finishing the progress.
    if (TarnCef::ProgressInfo* progress = moduleState().progress) progress->finish(renderer);
  }
  postRendererEvent("imageReady");
}

void onSequenceDone(Tarn::TarnRenderer*, void*) {
  if (TarnCef::ProgressInfo* progress = moduleState().progress) {
    // The timer is stopped first, so the tick that follows is the closing update.
    progress->stop();
    progress->tick();
  }
  postRendererEvent("sequenceDone");
}

}  // namespace pim

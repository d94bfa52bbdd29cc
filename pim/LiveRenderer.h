// The live renderer: the one renderer of the SDK that the module renders the user's images with,
// made on first need with fixed creation options and event handlers, and released only by
// app_quit. Its handlers run on the renderer's threads: they queue Ruby events on the scene-event
// poller and drive the progress reporting (ProgressInfo.h).
//
// Everything here but the handlers runs on the Ruby thread.
#pragma once

#include "rendersdk/TarnRendererOptions.h"

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn
namespace TarnCef {
class ProgressInfo;
}  // namespace TarnCef

namespace pim {

// The live renderer, or null.
Tarn::TarnRenderer* liveRenderer();

// Nothing when the live renderer exists. Otherwise makes one from the creation options (a
// refusal of the SDK leaves it null, silently), stores it, attaches the handlers (render last,
// image updated, render start, renderer close, image ready, sequence start, sequence done) and
// hands its frame-buffer window to TarnCef_reparentWindow.
void ensureLiveRenderer();

// The live renderer, made when missing; StandardError "Could not get instance of TarnRenderer"
// (RubyRaise) when there is still none.
Tarn::TarnRenderer& liveRendererOrCreate();
// The live renderer; the same StandardError at once, without making one, when there is none.
Tarn::TarnRenderer& liveRendererOrRaise();

// Releases and deletes the live renderer (nothing when there is none); it becomes null.
void releaseLiveRenderer();

// The creation options: numbers 0, 0, mode 0, -1, real -1.0, -1, thread count 0, spare 0, flag
// bytes 7 and 2, the two bytes after them 0, texts empty.
TarnRendererOptions liveRendererCreationOptions();

// The progress object of the process, made on the first call (on the Ruby thread: its timer
// belongs to the calling thread).
TarnCef::ProgressInfo& progressInfo();

// Starts the progress timer (500 ms), makes the progress object active and attaches its handlers
// to the live renderer; then, when the show-progress flag is set, TarnCef_windowShowInactive
// ("progressWindow").
void armProgress();

// The handlers of image ready (the progress finishes when the renderer's state is 1, 2 or 4; then
// "imageReady") and sequence done (the timer stops, one tick, then "sequenceDone").
void onImageReady(Tarn::TarnRenderer* renderer, void* userData);
void onSequenceDone(Tarn::TarnRenderer* renderer, void* userData);

// Render states: finished (1, 2, 4) and rendering (5 and above).
bool isFinishedState(int state);
constexpr int kRenderingState = 5;
// The production render mode.
constexpr int kProductionMode = -1;

}  // namespace pim

// The private renderers of the light-file previews (IES profiles and environment images): each
// renders on its own SDK threads and reports the finished picture to an image-ready handler, which
// writes it as a PNG file and hands the request's pending item to the scene-event poller.
//
// Threads: the Ruby thread makes the object, replaces the pending item and starts renders; the
// handler runs on the renderer's thread. The pending item passes between them only by atomic
// exchange, so each item is owned by exactly one side at a time: the handler posts the item it
// took (at most once, and the poller runs and destroys it on the Ruby thread), and the Ruby thread
// destroys an item it replaced only when the exchange gave it back, i.e. the handler never took it.
#pragma once

#include "pim/GenericCallback.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"

#include <atomic>
#include <memory>
#include <string>

namespace pim {

// What a preview request leaves for the handler: the work that calls the Ruby callbacks, and the
// path of the PNG file to write before it runs.
struct PreviewItem {
  std::unique_ptr<GenericCallback> work;
  std::string pngPath;
};

class PreviewRenderer {
 public:
  // Takes the renderer and attaches the image-ready handler with this object as its user data, once
  // for the renderer's life (the record is never rewritten while a render may read it).
  PreviewRenderer(std::unique_ptr<Tarn::TarnRenderer> renderer,
                  Tarn::TarnRenderer::ImageReadyHandler onImageReady);
  // Releases the renderer (a running render ends first), then destroys a pending item on the
  // calling thread. The module's preview renderers live to the end of the process.
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  Tarn::TarnRenderer& renderer() { return *renderer_; }

  // Ruby thread: the item becomes the pending one at once (also while a render runs). The item it
  // replaces is returned when the handler had not taken it: the caller destroys it.
  std::unique_ptr<PreviewItem> replacePending(std::unique_ptr<PreviewItem> item);

  // Renderer thread: takes the pending item, leaving none (null when there is none).
  std::unique_ptr<PreviewItem> takePending();

 private:
  std::unique_ptr<Tarn::TarnRenderer> renderer_;
  std::atomic<PreviewItem*> pending_{nullptr};
};

// The creation options of both preview renderers: numbers 0, 0, render mode -1, -1, real -1.0, -1,
// thread count 0, spare 0, flag bytes 5 and 3, the two bytes after them 0, texts empty.
TarnRendererOptions previewRendererOptions();

// Renderer thread: takes the pending item of the preview and, when there is one, writes the image
// as a PNG file to its path (TarnImage_compressToPngFile with keepAlpha and the last argument 0).
// The image is freed (C_memory_free) before anything is posted. When the file was written the
// item's work is posted to the scene-event poller; otherwise the work is posted only to be
// destroyed on the Ruby thread, without running. False when nothing was written (no item, or the
// file could not be written).
bool deliverPreview(PreviewRenderer& preview, Tarn::SdkBuffer<TarnSdkImage> image, int keepAlpha);

}  // namespace pim

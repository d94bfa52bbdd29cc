#include "pim/PreviewRenderer.h"

#include "pim/SceneEventPoller.h"

#include "rendersdk/TarnSdkApi.h"

#include <utility>

namespace pim {

namespace {

// Work whose only task is to be destroyed on the Ruby thread: it owns an item that must not run.
class DiscardedWork : public GenericCallback {
 public:
  explicit DiscardedWork(std::unique_ptr<GenericCallback> work) : work_(std::move(work)) {}
  int invoke() override { return 0; }

 private:
  std::unique_ptr<GenericCallback> work_;
};

void post(std::unique_ptr<GenericCallback> work) {
  if (SceneEventPoller* poller = existingSceneEventPoller()) {
    poller->post(std::move(work));
    return;
  }
  // Without a poller (nothing before start-up makes a preview renderer) the work cannot reach the
  // Ruby thread, the only one that may destroy it: it is left alone.
  (void)work.release();
}

}  // namespace

PreviewRenderer::PreviewRenderer(std::unique_ptr<Tarn::TarnRenderer> renderer,
                                 Tarn::TarnRenderer::ImageReadyHandler onImageReady)
    : renderer_(std::move(renderer)) {
  renderer_->setEventHandler(Tarn::TarnRenderer::ImageReady, nullptr,
                             reinterpret_cast<void (*)()>(onImageReady), this);
}

PreviewRenderer::~PreviewRenderer() {
  renderer_->release();
  std::unique_ptr<PreviewItem> last(pending_.exchange(nullptr, std::memory_order_acq_rel));
}

std::unique_ptr<PreviewItem> PreviewRenderer::replacePending(std::unique_ptr<PreviewItem> item) {
  return std::unique_ptr<PreviewItem>(pending_.exchange(item.release(), std::memory_order_acq_rel));
}

std::unique_ptr<PreviewItem> PreviewRenderer::takePending() {
  return std::unique_ptr<PreviewItem>(pending_.exchange(nullptr, std::memory_order_acq_rel));
}

TarnRendererOptions previewRendererOptions() { return TarnRendererOptions::withFlags(-1, 5, 3); }

bool deliverPreview(PreviewRenderer& preview, Tarn::SdkBuffer<TarnSdkImage> image, int keepAlpha) {
  std::unique_ptr<PreviewItem> item = preview.takePending();
  if (!item) return false;
  const bool written =
      TarnSdkApi.TarnImage_compressToPngFile(image.get(), keepAlpha, item->pngPath.c_str(), 0) != 0;
  image.reset();
  if (written) {
    post(std::move(item->work));
  } else {
    post(std::make_unique<DiscardedWork>(std::move(item->work)));
  }
  return written;
}

}  // namespace pim

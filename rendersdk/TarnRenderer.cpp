#include "rendersdk/TarnRenderer.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

namespace Tarn {

namespace {

// The SDK's user pointer is the renderer object; the record says whom to call.
void imageReadyTrampoline(void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::ImageReady);
  if (!r.handler) return;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectImageReadyHandler>(r.handler)(r.object, renderer,
                                                                       r.userData);
  } else {
    reinterpret_cast<TarnRenderer::ImageReadyHandler>(r.handler)(renderer, r.userData);
  }
}

void imageUpdatedTrampoline(const void*, int, TarnSdkImage* image, void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::ImageUpdated);
  if (!r.handler) return;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectImageUpdatedHandler>(r.handler)(r.object, renderer, image,
                                                                         r.userData);
  } else {
    reinterpret_cast<TarnRenderer::ImageUpdatedHandler>(r.handler)(renderer, image, r.userData);
  }
}

}  // namespace

TarnRenderer::TarnRenderer() = default;

TarnRenderer::TarnRenderer(TarnRendererOptions& options) {
  options.pointAtOwnTexts();
  create(options);
}

void TarnRenderer::create(TarnRendererOptions& options) {
  if (!TarnSdkApi.Tarn_TarnRenderer_create) throw InstantiationErr("Instantiation error.");
  handle_ = TarnSdkApi.Tarn_TarnRenderer_create(&options, &errorCode_);
  if (handle_) return;
  if (errorCode_ == 0) throw InstantiationErr("Instantiation error.");
  const char* text = TarnSdkApi.Tarn_getErrorTextStringFromErrorCode
                         ? TarnSdkApi.Tarn_getErrorTextStringFromErrorCode(errorCode_)
                         : nullptr;
  throw InstantiationErr(text ? text : "");
}

void TarnRenderer::release() {
  if (!handle_) return;
  TarnSdkRenderer* h = handle_;
  TarnSdkApi.Tarn_TarnRenderer_setBucketInitCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setBucketReadyCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setBucketFailedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderStartCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setDumpMessageCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setSequenceStartCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setSequenceDoneCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setProgressCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderViewChangedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderLastCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_release(h);
}

std::string TarnRenderer::getAllHosts() {
  if (!handle_) return std::string();
  return takeSdkText(TarnSdkApi.Tarn_TarnRenderer_clientGetAllHosts(handle_));
}

void TarnRenderer::setImageReadyHandler(ImageReadyHandler handler, void* userData) {
  records_[ImageReady] = CallbackRecord{nullptr, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(
        handle_, handler ? imageReadyTrampoline : nullptr, this);
}

void TarnRenderer::setImageReadyHandler(void* object, ObjectImageReadyHandler handler,
                                        void* userData) {
  records_[ImageReady] = CallbackRecord{object, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(
        handle_, handler ? imageReadyTrampoline : nullptr, this);
}

void TarnRenderer::setImageUpdatedHandler(ImageUpdatedHandler handler, void* userData) {
  records_[ImageUpdated] = CallbackRecord{nullptr, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(
        handle_, handler ? imageUpdatedTrampoline : nullptr, this);
}

void TarnRenderer::setImageUpdatedHandler(void* object, ObjectImageUpdatedHandler handler,
                                          void* userData) {
  records_[ImageUpdated] = CallbackRecord{object, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(
        handle_, handler ? imageUpdatedTrampoline : nullptr, this);
}

void TarnRenderer::setAutoCommit(bool on) {
  flags_ = on ? static_cast<uint8_t>(flags_ | kAutoCommitBit)
              : static_cast<uint8_t>(flags_ & ~kAutoCommitBit);
}

}  // namespace Tarn

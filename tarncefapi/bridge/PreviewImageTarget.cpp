/*
 * Turns rendered pictures into Base64 PNG text and queues them for the UI. Each callback gets its
 * target as an untyped pointer and takes its own reference to the client, so a client replaced
 * meanwhile lives until the action is queued. Compression comes after the client check, which
 * spares the work when nobody would receive the picture. The updated callback borrows its picture,
 * while the ready callback fetches one and owns it.
 */
#include "bridge/PreviewImageTarget.h"

#include "bridge/ActionsClient.h"
#include "bridge/Base64Encode.h"
#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <string>

namespace TarnCef {

namespace {

// The picture as Base64 PNG text; empty when it compresses to nothing.
std::string pngText(const TarnSdkImage* image) {
  void* buffer = nullptr;
  const size_t count = TarnSdkApi.TarnImage_compressToPng(image, 0, &buffer, 0);
  // Ownership is taken before the checks, so the early return also frees what the SDK allocated.
  Tarn::SdkBuffer<void> owned(buffer);
  if (!buffer || count == 0) return std::string();
  return base64Encode(buffer, count);
}

}  // namespace

PreviewImageTarget& materialImageTarget() {
  // Allocated once and never deleted, so a renderer thread still running at process exit does not
  // find its target destroyed.
  static PreviewImageTarget* target = new PreviewImageTarget{{nullptr}, "updatePreviewImage"};
  return *target;
}

PreviewImageTarget& textureImageTarget() {
  static PreviewImageTarget* target =
      new PreviewImageTarget{{nullptr}, "updateTexturePreviewImage"};
  return *target;
}

void onPreviewImageUpdated(Tarn::TarnRenderer*, TarnSdkImage* image, void* targetPointer) {
  auto* target = static_cast<PreviewImageTarget*>(targetPointer);
  if (!image || !target) return;
  const std::shared_ptr<ActionsClient> client = std::atomic_load(&target->client);
  if (!client) return;
  std::string text = pngText(image);
  if (text.empty()) return;
  enqueueAction(client.get(), Message{target->eventName, {std::move(text)}}, nullptr);
}

void onPreviewImageReady(Tarn::TarnRenderer* renderer, void* targetPointer) {
  auto* target = static_cast<PreviewImageTarget*>(targetPointer);
  if (!target || !renderer || !renderer->handle()) return;
  Tarn::SdkBuffer<TarnSdkImage> image(TarnSdkApi.Tarn_TarnRenderer_getImage(renderer->handle()));
  if (!image) return;
  const std::shared_ptr<ActionsClient> client = std::atomic_load(&target->client);
  if (!client) return;
  std::string text = pngText(image.get());
  if (text.empty()) return;
  enqueueAction(client.get(), Message{target->eventName, {std::move(text)}}, nullptr);
  enqueueAction(client.get(), Message{target->eventName, {}}, nullptr);
}

}  // namespace TarnCef

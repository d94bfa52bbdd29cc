/*
 * Fetches the finished picture and passes its ownership on, so it is freed even when
 * deliverPreview finds no pending item.
 */
#include "pim/OnHdrImageReady.h"

#include "pim/PreviewRenderer.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnSdkApi.h"

#include <utility>

namespace pim {

void onHdrImageReady(Tarn::TarnRenderer* renderer, void* preview) {
  if (!renderer || !preview) return;
  Tarn::SdkBuffer<TarnSdkImage> image(TarnSdkApi.Tarn_TarnRenderer_getImage(renderer->handle()));
  if (!image) return;
  deliverPreview(*static_cast<PreviewRenderer*>(preview), std::move(image), 0);
}

}  // namespace pim

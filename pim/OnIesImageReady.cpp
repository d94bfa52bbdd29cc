/*
 * Writes each pixel's brightness into its alpha before the picture is delivered, so black areas
 * become transparent in the PNG.
 */
#include "pim/OnIesImageReady.h"

#include "pim/PreviewRenderer.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnSdkApi.h"

#include <utility>

namespace pim {

float iesAlpha(float red, float green, float blue) {
  // For example, (0.2, 0.4, 0.6) gives about 0.4, while (3, 2, 1) has the mean 2 and is cut to
  // 1.0.
  const float mean = (red + green + blue) * 0.33333334f;
  return mean > 1.0f ? 1.0f : mean;
}

void applyIesAlpha(float* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4)
    pixels[3] = iesAlpha(pixels[0], pixels[1], pixels[2]);
}

void onIesImageReady(Tarn::TarnRenderer* renderer, void* preview) {
  if (!renderer || !preview) return;
  Tarn::SdkBuffer<TarnSdkImage> image(TarnSdkApi.Tarn_TarnRenderer_getImage(renderer->handle()));
  if (!image) return;
  int width = 0, height = 0;
  TarnSdkApi.TarnImage_getSize(image.get(), &width, &height);
  float* pixels = TarnSdkApi.TarnImage_getPixelDataPointerAndPixelCount(image.get(), nullptr);
  // Widened before multiplying, so the pixel count is not computed in int. Without pixels the
  // picture is still delivered unchanged.
  if (pixels && width > 0 && height > 0) applyIesAlpha(pixels, size_t(width) * size_t(height));
  deliverPreview(*static_cast<PreviewRenderer*>(preview), std::move(image), 1);
}

}  // namespace pim

// The image-ready handler of the IES preview renderer: the picture's opacity follows the
// brightness of the lit wall, then the picture goes to the pending request's PNG file.
#pragma once

#include "rendersdk/TarnRenderer.h"

#include <cstddef>

namespace pim {

// The alpha of one pixel: the mean of red, green and blue (their sum times 0.33333334, in
// float32), or 1.0 when that is above 1.0.
float iesAlpha(float red, float green, float blue);

// Replaces the alpha of `count` pixels of four float32 each (red, green, blue, alpha) in place.
void applyIesAlpha(float* pixels, size_t count);

// Renderer thread; the user data is the IES preview's PreviewRenderer. Nothing without a picture
// (Tarn_TarnRenderer_getImage); otherwise every pixel's alpha is replaced, and the pending item,
// when there is one, gets the picture as a PNG with its alpha (deliverPreview with 1). The picture
// is freed with C_memory_free.
void onIesImageReady(Tarn::TarnRenderer* renderer, void* preview);

}  // namespace pim

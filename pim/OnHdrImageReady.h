// The image-ready handler of the HDR preview renderer.
#pragma once

#include "rendersdk/TarnRenderer.h"

namespace pim {

// Renderer thread; the user data is the HDR preview's PreviewRenderer. Nothing when no item is
// pending or there is no picture (Tarn_TarnRenderer_getImage); otherwise the picture goes unchanged
// to the pending item's PNG file (deliverPreview with 0). The picture is freed with C_memory_free.
void onHdrImageReady(Tarn::TarnRenderer* renderer, void* preview);

}  // namespace pim

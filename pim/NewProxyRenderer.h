// The private renderer of a Tarn::TNMeshFile: a renderer instance of its own, apart from the
// module's live renderer, that collects the meshes of one proxy file or the proxies loaded into it.
#pragma once

#include "rendersdk/TarnRendererOptions.h"

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// The creation options: numbers 0, 0, 0, -1, real -1.0, -1, processor count 0, spare 0, flag
// bytes 5 and 3, texts empty (the live renderer's but for the two flag bytes).
TarnRendererOptions proxyRendererCreationOptions();

// A new renderer with those options (auto-commit on), or null when the creation threw (no SDK, or
// the SDK refused).
Tarn::TarnRenderer* newProxyRenderer();

// Releases the SDK renderer and deletes the object (null: nothing).
void deleteProxyRenderer(Tarn::TarnRenderer* renderer);

}  // namespace pim

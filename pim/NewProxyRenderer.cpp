/*
 * Makes and deletes renderers for proxy meshes, turning an exception from the constructor into a
 * null pointer.
 */
#include "pim/NewProxyRenderer.h"

#include "rendersdk/TarnRenderer.h"

#include <memory>

namespace pim {

TarnRendererOptions proxyRendererCreationOptions() {
  return TarnRendererOptions::withFlags(0, 5, 3);
}

Tarn::TarnRenderer* newProxyRenderer() {
  TarnRendererOptions options = proxyRendererCreationOptions();
  try {
    return std::make_unique<Tarn::TarnRenderer>(options).release();
  } catch (...) {
    return nullptr;
  }
}

void deleteProxyRenderer(Tarn::TarnRenderer* renderer) {
  std::unique_ptr<Tarn::TarnRenderer> owned(renderer);
  // The renderer's own release, not unique_ptr's: the object itself is still deleted at the end of
  // the scope.
  if (owned) owned->release();
}

}  // namespace pim

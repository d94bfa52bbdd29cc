/*
 * Flattens plugins and transforms into the plain arrays the SDK's C call takes: one id and, when
 * transforms are given, twelve floats per plugin, paired by index.
 */
#include "pim/CreateProxyFileFrom.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

// Lets the vector's storage be read as one float array: two transforms are 24 floats in a row,
// with no padding between them.
static_assert(sizeof(RendererTransform) == 12 * sizeof(float), "transforms lie one after another");

TarnSdkProxyCreateParams proxyCreateParams(const std::string& path) {
  TarnSdkProxyCreateParams params{};
  params.path = path.c_str();
  params.previewFaces = kProxyPreviewFaces;
  return params;
}

bool createProxyFileFrom(Tarn::TarnRenderer& renderer,
                         const std::vector<Tarn::RenderPlugin>& plugins,
                         const std::vector<RendererTransform>* transforms,
                         const TarnSdkProxyCreateParams& params) {
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return false;
  std::vector<int64_t> ids;
  ids.reserve(plugins.size());
  // An empty plugin keeps its place in the list, so later ids still line up with their transforms.
  for (const Tarn::RenderPlugin& plugin : plugins) ids.push_back(plugin.renderer ? plugin.id : -1);
  const float* transformData = nullptr;
  if (transforms && !transforms->empty()) {
    // A shorter list would let the SDK read past the end of the floats.
    if (transforms->size() != plugins.size()) return false;
    transformData = transforms->front().data();
  }
  return TarnSdkApi.Tarn_TarnRenderer_createProxyFile(handle, 0, ids.size(), ids.data(),
                                                      transformData, &params) == 0;
}

}  // namespace pim

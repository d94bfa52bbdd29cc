// Writing renderer meshes into one proxy mesh file through the renderer SDK.
#pragma once

#include "rendersdk/RenderPlugin.h"
#include "tarnsdk/TarnSdkTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// A renderer transform: the matrix as three columns, then the offset (twelve 32-bit floats).
using RendererTransform = std::array<float, 12>;

// The creation parameters of a proxy file: 40 bytes, zero but for the destination path's address
// (bytes 8-15) and the 32-bit preview value 1000 (bytes 20-23). The path must stay alive while the
// parameters are used.
constexpr int32_t kProxyPreviewFaces = 1000;
TarnSdkProxyCreateParams proxyCreateParams(const std::string& path);

// Tarn_TarnRenderer_createProxyFile over the plugins' ids in order (an empty handle gives -1).
// Transforms, when given and not empty, must be one per plugin, else false without calling the
// SDK. True when the SDK returns 0.
bool createProxyFileFrom(Tarn::TarnRenderer& renderer,
                         const std::vector<Tarn::RenderPlugin>& plugins,
                         const std::vector<RendererTransform>* transforms,
                         const TarnSdkProxyCreateParams& params);

}  // namespace pim

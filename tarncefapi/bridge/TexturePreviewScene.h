// The fixed scene of the texture preview, built by the renderer itself: a camera looking at a
// square plane, plain lighting and colour mapping, and a material "/TextureBRDF" whose "diffuse"
// receives the previewed texture.
#pragma once

#include <cstdint>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

// The name of the texture preview's material.
constexpr const char* kTextureBrdfName = "/TextureBRDF";
// Half the side of the preview plane.
constexpr float kPreviewPlaneHalfSize = 5.0f;

// The plane x = 0 from (-s, -s) to (s, s) in y and z, as two triangles, with one map channel
// (channel 0) spanning the unit square: "vertices", "faces" (raw bytes) and "map_channels".
void buildPreviewPlane(Tarn::TarnRenderer* renderer, int64_t planeId, float halfSize);

// Adds the scene's plugins to the renderer (their names given by the renderer, except
// "/RenderView" and "/TextureBRDF"). Nothing without an SDK renderer; refused values are ignored.
void buildTexturePreviewScene(Tarn::TarnRenderer* renderer);

}  // namespace TarnCef

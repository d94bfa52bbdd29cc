// A small ray caster over the static meshes of a renderer's store, so that a render shows the
// scene: every Node whose geometry is a GeomStaticMesh with vertices and faces is drawn, seen from
// the RenderView, each pixel taking the nearest triangle it hits, lit by one fixed light plus
// ambient in the diffuse colour of the node's material.
//
// Two steps: collectRayScene copies what the picture needs out of the store (the caller holds the
// store's lock), rayCast draws it without any lock.
#pragma once

#include "SdkRenderer.h"
#include "TarnSdkTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tarnsdk {

struct RayTriangle {
  float a[3], b[3], c[3];  // corners in world space
  float colour[3];         // linear 0..1
};

struct RayMesh {
  std::vector<RayTriangle> triangles;
  float lo[3], hi[3];  // bounding box of the corners
};

struct RayCamera {
  // Columns of the camera's orientation (right, up, back: it looks along -back) and its place.
  float right[3], up[3], back[3], eye[3];
  float fov = 0;  // horizontal field of view in radians
};

struct RayScene {
  std::vector<RayMesh> meshes;
  RayCamera camera;
  int width = 0, height = 0;  // of the picture (a drawable size, SdkImage.h)
};

// The camera's defaults: the field of view without a "fov", and its range.
constexpr float kDefaultFov = 0.785398f;
constexpr float kMinFov = 0.01f, kMaxFov = 3.1f;

// Fills `out` from the plugins for a picture of that size; false when no node draws a mesh (the
// caller draws its ball then). Nodes with "visible" off are left out; triangles with a corner index
// outside the vertices are skipped. Without a RenderView transform the camera looks along -Z at the
// meshes' bounding box from far enough in front of it to see all of it.
bool collectRayScene(const std::map<int64_t, std::unique_ptr<PluginEntry>>& plugins, int width,
                     int height, RayScene& out);

// The picture of the scene (its size, allocated like renderBall's); the background is the ball's
// backdrop. Null when memory runs out.
TarnSdkImage* rayCast(const RayScene& scene);

}  // namespace tarnsdk

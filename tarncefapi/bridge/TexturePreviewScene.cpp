/*
 * Fills a renderer with a small fixed scene for looking at one texture. buildTexturePreviewScene
 * creates the camera, environment, global illumination and color mapping, then the plane, the
 * material and the node that joins them. A plugin is created before another refers to it, because
 * references are made from the handles that creation returns. buildPreviewPlane works on a plugin
 * id and fills in the mesh separately.
 */
#include "bridge/TexturePreviewScene.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace TarnCef {

namespace {

using Tarn::RenderPlugin;
using Tarn::Value;

// A new plugin of the class (named by the renderer when name is null); the empty handle when the
// renderer refuses it.
RenderPlugin newPlugin(Tarn::TarnRenderer* renderer, const char* name, const char* className) {
  int64_t id = -1;
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), name, className,
                                             renderer->autoCommitFlag(), &id) != 0)
    return RenderPlugin();
  return RenderPlugin(renderer, id);
}

// The camera looks down the x axis from x = 20 at the plane; its field of view shows the plane's
// middle half (tan(fov / 2) = 0.25).
const float kCameraTransform[12] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 20, 0, 0};
// Nine matrix values come first and the offset last, so this leaves the plane at the origin.
const float kIdentityTransform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

Value transform(const float (&t)[12]) {
  std::array<float, 12> values;
  for (size_t i = 0; i < values.size(); ++i) values[i] = t[i];
  return Value::transform(values);
}

}  // namespace

// With s = 5 the corners run (-5, -5), (5, -5), (5, 5), (-5, 5) in y and z. The two triangles
// share the edge from corner 1 to corner 3, and both wind so that their normal points along +x,
// towards the camera.
void buildPreviewPlane(Tarn::TarnRenderer* renderer, int64_t planeId, float s) {
  const float vertices[12] = {0, -s, -s, 0, s, -s, 0, s, s, 0, -s, s};
  const int32_t faces[6] = {0, 1, 3, 1, 2, 3};
  TarnSdkRenderer* h = renderer->handle();
  const int commit = renderer->autoCommitFlag();
  // The raw calls take sizes in bytes, so the element types must stay 32-bit: 12 floats are 48
  // bytes and 6 indices are 24.
  TarnSdkApi.Tarn_TarnRenderer_setPropertyBytesValueRawByID(h, planeId, "vertices", vertices,
                                                            sizeof vertices, commit);
  TarnSdkApi.Tarn_TarnRenderer_setPropertyBytesValueRawByID(h, planeId, "faces", faces,
                                                            sizeof faces, commit);
  // A channel is its number, its texture vertices at three floats each, and its faces. The faces
  // repeat the mesh's indices, so corner 0 gets (0, 0) and corner 2 gets (1, 1); a change to the
  // mesh's faces must be made here too.
  const Value channel =
      Value::list({Value::integer(0), Value::vectorList({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
                   Value::integerList({0, 1, 3, 1, 2, 3})});
  // The outer list holds the channels, so the single channel is wrapped once more.
  RenderPlugin(renderer, planeId).setPropertyValue("map_channels", Value::list({channel}));
}

void buildTexturePreviewScene(Tarn::TarnRenderer* renderer) {
  if (!renderer || !renderer->handle()) return;
  const RenderPlugin view = newPlugin(renderer, "/RenderView", "RenderView");
  view.setPropertyValue("transform", transform(kCameraTransform));
  // From a distance of 20 the view reaches 20 * 0.25 = 5 to each side, which equals
  // kPreviewPlaneHalfSize. Camera distance, angle and plane size therefore have to change
  // together.
  view.setPropertyValue("fov", Value::real(2.0f * std::atan(0.25f)));

  // No light plugin is created in this scene; the white environment color, with global
  // illumination switched on below, provides the lighting.
  const RenderPlugin environment = newPlugin(renderer, nullptr, "SettingsEnvironment");
  environment.setPropertyValue("use_gi", Value::integer(1));
  environment.setPropertyValue("gi_color", Value::color(1, 1, 1));

  newPlugin(renderer, nullptr, "SettingsGI").setPropertyValue("on", Value::integer(1));

  const RenderPlugin mapping = newPlugin(renderer, nullptr, "SettingsColorMapping");
  mapping.setPropertyValue("type", Value::integer(0));
  mapping.setPropertyValue("affect_background", Value::integer(1));
  mapping.setPropertyValue("dark_mult", Value::real(1.0f));
  mapping.setPropertyValue("bright_mult", Value::real(1.0f));
  mapping.setPropertyValue("gamma", Value::real(2.2f));
  mapping.setPropertyValue("subpixel_mapping", Value::integer(0));
  mapping.setPropertyValue("clamp_output", Value::integer(0));
  mapping.setPropertyValue("clamp_level", Value::real(1.0f));
  mapping.setPropertyValue("adaptation_only", Value::integer(2));
  mapping.setPropertyValue("linearWorkflow", Value::integer(0));

  const RenderPlugin plane = newPlugin(renderer, nullptr, "GeomStaticMesh");
  // The mesh data is sent by raw id, so it is skipped when the renderer refused the plane.
  if (plane.namesPlugin()) buildPreviewPlane(renderer, plane.id, kPreviewPlaneHalfSize);

  // The fixed name lets the material be found again by name when the texture is to be attached.
  const RenderPlugin brdf = newPlugin(renderer, kTextureBrdfName, "BRDFTarnMtl");
  const RenderPlugin material = newPlugin(renderer, nullptr, "MtlSingleBRDF");
  material.setPropertyValue("brdf", Value::plugin(brdf));

  // The node brings geometry and material together, so it comes after both.
  const RenderPlugin node = newPlugin(renderer, nullptr, "Node");
  node.setPropertyValue("material", Value::plugin(material));
  node.setPropertyValue("geometry", Value::plugin(plane));
  node.setPropertyValue("transform", transform(kIdentityTransform));
}

}  // namespace TarnCef

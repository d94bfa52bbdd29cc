/*
 * Turns the plugin store into a picture in two stages. Collecting walks the nodes, resolves their
 * mesh and material references, and copies world-space triangles with a colour each into a scene
 * that no longer points into the store; the camera is placed last, because its fallback position
 * depends on the boxes of the collected meshes. Drawing then sends one ray through each pixel,
 * rejects whole meshes by their boxes and keeps the nearest triangle. The lookup helpers pass null
 * along, so a missing property or a broken reference ends in a default, not in a crash.
 */
#include "SdkRayCast.h"

#include "SdkImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tarnsdk {

namespace {

using Store = std::map<int64_t, std::unique_ptr<PluginEntry>>;

constexpr float kGrey[3] = {0.5f, 0.5f, 0.5f};
// The share of a surface's colour that remains when it is turned away from the light; the light
// adds at most the other 0.8, so shading does not exceed 1.
constexpr float kAmbient = 0.2f;

void copy3(const float* from, float* to) { std::copy(from, from + 3, to); }
float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void sub(const float* a, const float* b, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
// False (and `v` unchanged) for a vector without a usable length.
bool normalise(float* v) {
  float length = std::sqrt(dot(v, v));
  // Written as a negated comparison so that a NaN length is refused too. Overflow to infinity is
  // caught by the second test, before the division could turn the vector into zeros.
  if (!(length > 1e-20f) || !std::isfinite(length)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

// A linear colour value in the picture's display form, as the ball's pixels are made.
float toDisplay(float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / 2.2f); }

const PluginEntry* find(const Store& plugins, int64_t id) {
  auto it = plugins.find(id);
  return it == plugins.end() ? nullptr : it->second.get();
}

// Accepts a null entry, so lookups can be chained without a test between them. The returned
// pointer leads into the entry and holds only while the store is unchanged.
const SdkValue* prop(const PluginEntry* p, const char* name) {
  if (!p) return nullptr;
  auto it = p->props.find(name);
  return it == p->props.end() ? nullptr : &it->second;
}

const PluginEntry* referenced(const Store& plugins, const SdkValue* v) {
  // A negative ref names no plugin. A ref whose plugin has since been deleted passes this test but
  // is not found in the store, so it also ends as null.
  if (!v || v->code != kPlugin || v->ref < 0) return nullptr;
  return find(plugins, v->ref);
}

bool isClass(const PluginEntry* p, const char* name) { return p && p->cls && p->cls->name == name; }

// A vector list as flat floats: the word form (104) or a list of vectors read from a text.
std::vector<float> vectorsOf(const SdkValue* v) {
  std::vector<float> out;
  if (!v) return out;
  if (v->code == kVectorList) {
    // Drops a trailing incomplete vector: 7 floats leave 6, which is two vectors, so callers may
    // divide the size by 3.
    out.assign(v->floats.begin(), v->floats.end() - std::ptrdiff_t(v->floats.size() % 3));
  } else if (v->code == kList) {
    for (const SdkValue& item : v->items)
      if (item.code == kVector && item.floats.size() == 3)
        out.insert(out.end(), item.floats.begin(), item.floats.end());
  }
  return out;
}

// An integer list: the word form (100) or a list of integers read from a text.
std::vector<int32_t> intsOf(const SdkValue* v) {
  std::vector<int32_t> out;
  if (!v) return out;
  if (v->code == kIntList) {
    out = v->ints;
  } else if (v->code == kList) {
    for (const SdkValue& item : v->items)
      if (item.code == kInt && item.ints.size() == 1) out.push_back(item.ints[0]);
  }
  return out;
}

// The mean colour of a raw bitmap's pixels (red, green, blue bytes of each integer from bit 16
// down, sRGB), decoded to linear.
bool meanOfBitmap(const PluginEntry* bitmap, float out[3]) {
  // Pixels are averaged as encoded bytes and only the mean is decoded. One pixel 0x00FF8000 gives
  // the sums 255, 128 and 0, and so about 1, 0.22 and 0 in linear terms.
  const std::vector<int32_t> pixels = intsOf(prop(bitmap, "pixels"));
  if (pixels.empty()) return false;
  double sum[3] = {0, 0, 0};
  for (int32_t p : pixels) {
    const uint32_t u = static_cast<uint32_t>(p);
    // The shift is 16, 8 and 0 for red, green and blue; the mask drops whatever stands above, so
    // the top byte has no influence.
    for (int c = 0; c < 3; ++c) sum[c] += (u >> (16 - 8 * c)) & 0xff;
  }
  for (int c = 0; c < 3; ++c)
    out[c] = std::pow(float(sum[c] / (255.0 * double(pixels.size()))), 2.2f);
  return true;
}

// The colour of a texture slot: a colour, or a bitmap texture's mean colour.
bool colourOfSlot(const Store& plugins, const SdkValue* v, float out[3]) {
  if (!v) return false;
  // A colour with alpha is accepted as well; just its first three floats are used.
  if ((v->code == kColor || v->code == kAColor) && v->floats.size() >= 3) {
    copy3(v->floats.data(), out);
    return true;
  }
  const PluginEntry* texture = referenced(plugins, v);
  if (isClass(texture, "RawBitmapBuffer")) return meanOfBitmap(texture, out);
  if (isClass(texture, "TexBitmap")) {
    const PluginEntry* bitmap = referenced(plugins, prop(texture, "bitmap"));
    if (isClass(bitmap, "RawBitmapBuffer")) return meanOfBitmap(bitmap, out);
  }
  return false;
}

// The diffuse colour of a single material (or of a BRDF given as the material); grey otherwise.
void colourOfMaterial(const Store& plugins, const PluginEntry* material, float out[3]) {
  // Grey goes in first because each way out below may leave `out` untouched: an unknown class, a
  // missing property, or a slot that yields no colour.
  copy3(kGrey, out);
  const PluginEntry* brdf = material;
  // When the wrapper's "brdf" leads nowhere, brdf becomes null, both class tests fail and the grey
  // stays.
  if (isClass(material, "MtlSingleBRDF")) brdf = referenced(plugins, prop(material, "brdf"));
  if (isClass(brdf, "BRDFTarnMtl")) {
    colourOfSlot(plugins, prop(brdf, "diffuse"), out);
  } else if (isClass(brdf, "BRDFDiffuse")) {
    colourOfSlot(plugins, prop(brdf, "color"), out);
  }
}

// The colour of each triangle of a node: one material, or a multi-material picked by the mesh's
// face material ids (through "ids_list" when it has one, else as the index into "mtls_list").
std::vector<std::array<float, 3>> triangleColours(const Store& plugins, const PluginEntry* material,
                                                  const PluginEntry* mesh, size_t triangles) {
  std::array<float, 3> one{};
  // Anything but a multi-material, including no material at all, gives one colour shared by all
  // the triangles.
  if (!isClass(material, "MtlMulti")) {
    colourOfMaterial(plugins, material, one.data());
    return std::vector<std::array<float, 3>>(triangles, one);
  }
  const SdkValue* list = prop(material, "mtls_list");
  std::vector<std::array<float, 3>> colours;
  if (list && list->code == kList) {
    for (const SdkValue& item : list->items) {
      // An item that refers to nothing still adds an entry, the grey one. Leaving it out would
      // shift the positions of the materials after it.
      colourOfMaterial(plugins, referenced(plugins, &item), one.data());
      colours.push_back(one);
    }
  }
  const std::vector<int32_t> ids = intsOf(prop(material, "ids_list"));
  const std::vector<int32_t> faceIds = intsOf(prop(mesh, "face_mtlIDs"));
  std::array<float, 3> grey{kGrey[0], kGrey[1], kGrey[2]};
  std::vector<std::array<float, 3>> out(triangles, grey);
  for (size_t t = 0; t < triangles; ++t) {
    // A face without an id of its own counts as id 0, so a mesh with no "face_mtlIDs" takes the
    // material that 0 selects.
    const int32_t id = t < faceIds.size() ? faceIds[t] : 0;
    // The size of the list stands for "no material": it fails the range test below and leaves the
    // triangle grey, as a negative id does when there is no "ids_list".
    size_t index = colours.size();
    if (ids.empty()) {
      if (id >= 0) index = size_t(id);
    } else {
      // The position of the id in "ids_list" is the index into the colours: with the ids 10 and
      // 20, a face id of 20 picks the second material. For a repeated id the first position
      // counts.
      index = size_t(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    if (index < colours.size()) out[t] = colours[index];
  }
  return out;
}

// p -> x * column0 + y * column1 + z * column2 + offset.
void apply(const float* transform, const float* p, float* out) {
  for (int i = 0; i < 3; ++i)
    out[i] =
        p[0] * transform[i] + p[1] * transform[3 + i] + p[2] * transform[6 + i] + transform[9 + i];
}

// Same layout as a stored transform: three unit columns, then a zero offset.
const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Adds one node's triangles to the scene in world space. Everything is copied, since the scene is
// drawn after the caller has given up the lock on the store.
void addNode(const Store& plugins, const PluginEntry* node, const PluginEntry* mesh,
             RayScene& out) {
  const std::vector<float> vertices = vectorsOf(prop(mesh, "vertices"));
  const std::vector<int32_t> faces = intsOf(prop(mesh, "faces"));
  const SdkValue* t = prop(node, "transform");
  // A transform of another form or length is ignored, because apply() reads exactly 12 floats. The
  // pointer may lead into the store and is used only within this call.
  const float* transform =
      t && t->code == kTransform && t->floats.size() == 12 ? t->floats.data() : kIdentity;
  const size_t count = vertices.size() / 3;
  const size_t triangles = faces.size() / 3;
  const auto colours =
      triangleColours(plugins, referenced(plugins, prop(node, "material")), mesh, triangles);
  RayMesh m;
  for (int i = 0; i < 3; ++i) {
    // The box starts inside out, so the first corner sets both bounds without a special case.
    m.lo[i] = std::numeric_limits<float>::max();
    m.hi[i] = -std::numeric_limits<float>::max();
  }
  for (size_t f = 0; f < triangles; ++f) {
    const int32_t* corner = faces.data() + 3 * f;
    bool inRange = true;
    // Both sides of the index range are tested before any corner is read: with 4 vertices the
    // valid indices are 0 to 3.
    for (int k = 0; k < 3; ++k) inRange = inRange && corner[k] >= 0 && size_t(corner[k]) < count;
    if (!inRange) continue;
    RayTriangle tri;
    apply(transform, vertices.data() + 3 * size_t(corner[0]), tri.a);
    apply(transform, vertices.data() + 3 * size_t(corner[1]), tri.b);
    apply(transform, vertices.data() + 3 * size_t(corner[2]), tri.c);
    // Indexed by the face's number in the mesh, not by the count of triangles kept, so skipped
    // faces do not shift the colours.
    copy3(colours[f].data(), tri.colour);
    for (const float* p : {tri.a, tri.b, tri.c}) {
      for (int i = 0; i < 3; ++i) {
        m.lo[i] = std::min(m.lo[i], p[i]);
        m.hi[i] = std::max(m.hi[i], p[i]);
      }
    }
    m.triangles.push_back(tri);
  }
  // A mesh without usable triangles is left out. Its box would still be inside out and would spoil
  // the union that placeCamera builds.
  if (!m.triangles.empty()) out.meshes.push_back(std::move(m));
}

// Returns 0 for "no usable value", which cannot be mistaken for a real angle since results are at
// least kMinFov. A stored 5.0 comes back as 3.1, which keeps half the angle below a right angle
// and its tangent finite and positive.
float fovOf(const SdkValue* v) {
  if (v && v->code == kFloat && v->floats.size() == 1 && std::isfinite(v->floats[0]) &&
      v->floats[0] > 0)
    return std::clamp(v->floats[0], kMinFov, kMaxFov);
  return 0;
}

void placeCamera(const Store& plugins, RayScene& scene) {
  RayCamera& cam = scene.camera;
  const PluginEntry* view = nullptr;
  float fov = 0;
  // The map runs in ascending id order, so the RenderView with the lowest id wins, and likewise
  // the first SettingsCamera with a usable "fov".
  for (const auto& [id, p] : plugins) {
    if (!view && isClass(p.get(), "RenderView")) view = p.get();
    if (fov == 0 && isClass(p.get(), "SettingsCamera")) fov = fovOf(prop(p.get(), "fov"));
  }
  // The view's own angle takes precedence over the settings, whichever of them came first in the
  // store.
  if (float own = fovOf(prop(view, "fov")); own > 0) fov = own;
  cam.fov = fov > 0 ? fov : kDefaultFov;

  const SdkValue* t = prop(view, "transform");
  if (t && t->code == kTransform && t->floats.size() == 12) {
    const float* f = t->floats.data();
    copy3(f, cam.right);
    copy3(f + 3, cam.up);
    copy3(f + 6, cam.back);
    copy3(f + 9, cam.eye);
    // The axes are scaled to unit length in place. If one has no usable length, or the eye's
    // squared length is not finite, the partly filled camera is not kept: the code below
    // overwrites all three axes and the eye.
    if (normalise(cam.right) && normalise(cam.up) && normalise(cam.back) &&
        std::isfinite(dot(cam.eye, cam.eye)))
      return;
  }
  // Looking along -Z at the box's centre, from where the sphere around the box fills the
  // narrower of the two fields of view.
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  copy3(axes, cam.right);
  copy3(axes + 3, cam.up);
  copy3(axes + 6, cam.back);
  // Without any collected mesh, as when all the nodes are hidden, the box stays a point at the
  // origin and the camera still gets a finite place.
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  if (!scene.meshes.empty()) {
    copy3(scene.meshes[0].lo, lo);
    copy3(scene.meshes[0].hi, hi);
    for (const RayMesh& m : scene.meshes) {
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], m.lo[i]);
        hi[i] = std::max(hi[i], m.hi[i]);
      }
    }
  }
  float half[3], centre[3];
  for (int i = 0; i < 3; ++i) {
    half[i] = (hi[i] - lo[i]) / 2;
    centre[i] = (hi[i] + lo[i]) / 2;
  }
  // The sphere through the box's corners. The lower limit keeps the camera away from the centre
  // when the box is a single point.
  const float radius = std::max(std::sqrt(dot(half, half)), 1e-3f);
  // The vertical angle follows from the horizontal one through the tangents. For 200 x 100 pixels
  // and the default angle, tan(0.3927) is 0.414, half of that is 0.207, and the vertical angle
  // comes to about 0.408.
  const float vertical =
      2 * std::atan(std::tan(cam.fov / 2) * float(scene.height) / float(scene.width));
  // The sine, not the tangent, because the edge of the view must touch the sphere rather than cut
  // it. With the 0.408 from above the distance is about 4.9 radii.
  const float distance = radius / std::sin(std::min(cam.fov, vertical) / 2);
  for (int i = 0; i < 3; ++i) cam.eye[i] = centre[i] + cam.back[i] * distance;
}

// Whether the ray meets the box before `limit`.
bool hitsBox(const float* origin, const float* inverse, const RayMesh& m, float limit) {
  // Starting at 0 excludes boxes behind the eye and lets an eye inside the box count as a hit.
  // Ending at the nearest hit so far skips meshes that could only lie farther away.
  float near = 0, far = limit;
  for (int i = 0; i < 3; ++i) {
    float t0 = (m.lo[i] - origin[i]) * inverse[i];
    float t1 = (m.hi[i] - origin[i]) * inverse[i];
    // A negative direction meets the high side first, so the two distances are put in order.
    if (t0 > t1) std::swap(t0, t1);
    // The argument order matters: std::max and std::min return their first argument when the
    // second is NaN, which is what 0 times infinity gives, so such a distance leaves the interval
    // as it was.
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (!(near <= far)) return false;
  }
  return true;
}

// The ray's distance to the triangle (Moller-Trumbore), or a negative number for a miss.
float hitTriangle(const float* origin, const float* dir, const RayTriangle& tri) {
  float e1[3], e2[3], p[3], s[3], q[3];
  sub(tri.b, tri.a, e1);
  sub(tri.c, tri.a, e2);
  cross(dir, e2, p);
  const float det = dot(e1, p);
  // The ray runs parallel to the triangle's plane, or the triangle has no area. Only the magnitude
  // is tested, so triangles are hit from both sides.
  if (std::fabs(det) < 1e-12f) return -1;
  const float inv = 1 / det;
  sub(origin, tri.a, s);
  // u and v are the weights of corners b and c; the point is inside when neither is negative and
  // their sum is at most 1.
  const float u = dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  cross(s, e1, q);
  const float v = dot(dir, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  const float t = dot(e2, q) * inv;
  // The distance is in units of the direction's length, so it is a true distance only for a unit
  // vector, which rayCast passes. The small lower limit drops a surface that the eye itself lies
  // on.
  return t > 1e-6f ? t : -1;
}

}  // namespace

// The picture's size goes in before anything else, because placeCamera needs its proportions. When
// the result is false the camera has not been placed and the scene is not fit for rayCast.
bool collectRayScene(const Store& plugins, int width, int height, RayScene& out) {
  out = RayScene();
  out.width = width;
  out.height = height;
  bool drawn = false;
  for (const auto& [id, p] : plugins) {
    if (!isClass(p.get(), "Node")) continue;
    const PluginEntry* mesh = referenced(plugins, prop(p.get(), "geometry"));
    if (!isClass(mesh, "GeomStaticMesh")) continue;
    if (vectorsOf(prop(mesh, "vertices")).empty() || intsOf(prop(mesh, "faces")).empty()) continue;
    // Set before the visibility test on purpose: a scene whose meshes are all hidden still returns
    // true and shows the bare backdrop, not the ball.
    drawn = true;
    const SdkValue* visible = prop(p.get(), "visible");
    // A missing "visible", or one that is not a boolean, counts as visible.
    if (visible && visible->code == kBool && !visible->ints.empty() && visible->ints[0] == 0)
      continue;
    addNode(plugins, p.get(), mesh, out);
  }
  if (drawn) placeCamera(plugins, out);
  return drawn;
}

TarnSdkImage* rayCast(const RayScene& scene) {
  const int width = scene.width, height = scene.height;
  TarnSdkImage* image = newImage(width, height);
  if (!image) return nullptr;
  const RayCamera& cam = scene.camera;
  // One light from the upper left, behind the viewer.
  float light[3];
  // Points from the surface towards the light and is built from the camera's axes, so the light
  // turns with the view. It is normalised afterwards because the axes need not be at right angles.
  for (int i = 0; i < 3; ++i)
    light[i] = -0.5f * cam.right[i] + 0.6f * cam.up[i] + 0.62f * cam.back[i];
  normalise(light);
  // Half the width of the view at distance 1. The vertical half is scaled by the picture's
  // proportions, which keeps the pixels square.
  const float spanX = std::tan(cam.fov / 2);
  const float spanY = spanX * float(height) / float(width);
  float* px = pixelsOf(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, px += 4) {
      // Rays go through pixel centres: for a width of 4 the factors are -0.75, -0.25, 0.25 and
      // 0.75. The vertical factor is reversed, since row 0 is the top of the picture.
      const float sx = (2 * (x + 0.5f) / float(width) - 1) * spanX;
      const float sy = (1 - 2 * (y + 0.5f) / float(height)) * spanY;
      float dir[3], inverse[3];
      for (int i = 0; i < 3; ++i) dir[i] = sx * cam.right[i] + sy * cam.up[i] - cam.back[i];
      normalise(dir);
      for (int i = 0; i < 3; ++i) inverse[i] = 1 / dir[i];  // infinite on an axis: the slabs cope
      float nearest = std::numeric_limits<float>::max();
      const RayTriangle* hit = nullptr;
      for (const RayMesh& m : scene.meshes) {
        if (!hitsBox(cam.eye, inverse, m, nearest)) continue;
        for (const RayTriangle& tri : m.triangles) {
          const float t = hitTriangle(cam.eye, dir, tri);
          // The strict comparison keeps the first of two triangles at the same distance. Lowering
          // `nearest` also tightens the box test for the meshes that follow.
          if (t > 0 && t < nearest) {
            nearest = t;
            hit = &tri;
          }
        }
      }
      float rgb[3];
      if (hit) {
        float e1[3], e2[3], n[3];
        sub(hit->b, hit->a, e1);
        sub(hit->c, hit->a, e2);
        cross(e1, e2, n);
        normalise(n);
        // The winding of the corners does not decide which side is lit: a normal pointing along
        // the ray is turned round.
        if (dot(n, dir) > 0)
          for (float& c : n) c = -c;  // the side facing the viewer
        // Facing the light gives 1, a 60 degree tilt gives 0.2 + 0.8 * 0.5 = 0.6, and anything
        // turned away stays at 0.2.
        const float shade = kAmbient + (1 - kAmbient) * std::max(0.0f, dot(n, light));
        for (int c = 0; c < 3; ++c) rgb[c] = hit->colour[c] * shade;
      } else {
        // The backdrop brightens down the picture, from 0.25 in the top row to just under 0.45 in
        // the bottom one.
        rgb[0] = rgb[1] = rgb[2] = 0.25f + 0.2f * float(y) / float(height);
      }
      for (int c = 0; c < 3; ++c) px[c] = toDisplay(rgb[c]);
      px[3] = 1.0f;
    }
  }
  return image;
}

}  // namespace tarnsdk

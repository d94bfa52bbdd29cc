/*
 * Copies a template's tables, optionally transforms the copies, turns triangles to match their
 * normals, and writes the result as a plugin into the given renderer. The work on the copies is
 * done before the plugin is created. The raw records only point into those copies and into the
 * caller's material ids, so these must stay alive and unresized until the last property is set.
 */
#include "pim/AddMeshToProxyRenderer.h"

#include "pim/RawValueRecord.h"
#include "pim/StaticMesh.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <limits>
#include <utility>

namespace pim {

namespace {

Vector3f toVector3f(const Tarn::Vector3& v) { return Vector3f{v[0], v[1], v[2]}; }

Tarn::Vector3 toVector3(const Vector3f& v) { return {v.x, v.y, v.z}; }

Vector3f minus(const Vector3f& a, const Vector3f& b) {
  return Vector3f{a.x - b.x, a.y - b.y, a.z - b.z};
}

// The sign is tested first, because a negative index cast to size_t would become a huge number.
bool inRange(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

bool fitsCount(size_t count) { return count <= size_t(std::numeric_limits<int32_t>::max()); }

// Hands out the entries as a flat run of floats, three to a vector. An empty vector has no element
// 0 to take the address of, so it gives null, paired with a count of 0.
const float* firstFloat(const std::vector<Vector3f>& v) { return v.empty() ? nullptr : &v[0].x; }

const int32_t* firstInt(const std::vector<int32_t>& v) { return v.empty() ? nullptr : v.data(); }

}  // namespace

void transformProxyMesh(const ProxyMeshTransform& transform, std::vector<Vector3f>& points,
                        std::vector<Vector3f>& normals) {
  for (Vector3f& p : points) {
    const Tarn::Vector3 moved = Tarn::multiplyMatrixVector(transform.matrix, toVector3(p));
    p = Vector3f{moved[0] + transform.offset[0], moved[1] + transform.offset[1],
                 moved[2] + transform.offset[2]};
  }
  // Normals are directions, so the offset that moves the points is left out here.
  for (Vector3f& n : normals) {
    n = toVector3f(Tarn::multiplyMatrixVector(transform.matrix, toVector3(n)));
  }
}

void correctProxyWinding(std::vector<int32_t>& faces, const std::vector<Vector3f>& points,
                         const std::vector<Vector3f>& normals) {
  const size_t triangles = faces.size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    int32_t* corner = &faces[3 * t];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      // One index selects both the point and its normal, so it has to fit both tables.
      valid = valid && inRange(corner[k], points.size()) && inRange(corner[k], normals.size());
    }
    if (!valid) continue;
    const Vector3f& p0 = points[size_t(corner[0])];
    const Vector3f e1 = minus(points[size_t(corner[1])], p0);
    const Vector3f e2 = minus(points[size_t(corner[2])], p0);
    const Vector3f cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                         e1.x * e2.y - e1.y * e2.x};
    Vector3f sum;
    for (int k = 0; k < 3; ++k) {
      const Vector3f& n = normals[size_t(corner[k])];
      sum = Vector3f{sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
    // Example: points (0,0,0), (1,0,0), (0,1,0) give the cross product (0,0,1). With three normals
    // of (0,0,-1) the sum is (0,0,-3) and the dot product -3, so corners 0,1,2 become 0,2,1. A dot
    // product of 0, as with a degenerate triangle, changes nothing.
    if (sum.x * cross.x + sum.y * cross.y + sum.z * cross.z < 0) std::swap(corner[1], corner[2]);
  }
}

void addMeshToProxyRenderer(Tarn::TarnRenderer& renderer, const std::string& name,
                            const VectorTableRecord& points, const IntTableRecord& faces,
                            const VectorTableRecord& normals, const VectorTableRecord& frontUvs,
                            const VectorTableRecord& backUvs, const IntTableRecord& materialIds,
                            const ProxyMeshTransform* transform) {
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return;
  std::vector<Vector3f> pointCopy = points.entries;
  std::vector<int32_t> faceCopy = faces.entries;
  std::vector<Vector3f> normalCopy = normals.entries;
  std::vector<Tarn::Value> channels;
  appendMapChannel(channels, frontUvs, faces, 1);
  appendMapChannel(channels, backUvs, faces, 2);
  // Must come before the winding check: a mirroring matrix such as diag(-1,1,1) reverses the cross
  // product of a triangle in the xy plane but keeps a normal along z, and the check then swaps two
  // corners.
  if (transform) transformProxyMesh(*transform, pointCopy, normalCopy);
  correctProxyWinding(faceCopy, pointCopy, normalCopy);

  int64_t id = -1;
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(handle, name.c_str(), "GeomStaticMesh",
                                             renderer.autoCommitFlag(), &id) != 0) {
    return;
  }
  // The records carry 32-bit counts, so a larger size would not survive the casts below.
  if (!fitsCount(pointCopy.size()) || !fitsCount(faceCopy.size()) ||
      !fitsCount(normalCopy.size()) || !fitsCount(materialIds.entries.size())) {
    return;
  }
  // The order must match names below, since the two arrays are paired by index. The corrected
  // faces appear twice because each corner uses the same index for its point and its normal.
  const RawValueRecord records[] = {
      RawValueRecord::vectorList(firstFloat(pointCopy), int32_t(pointCopy.size())),
      RawValueRecord::integerList(firstInt(faceCopy), int32_t(faceCopy.size())),
      RawValueRecord::integerList(firstInt(faceCopy), int32_t(faceCopy.size())),
      RawValueRecord::vectorList(firstFloat(normalCopy), int32_t(normalCopy.size())),
      RawValueRecord::integerList(firstInt(materialIds.entries),
                                  int32_t(materialIds.entries.size())),
  };
  const char* const names[] = {"vertices", "faces", "faceNormals", "normals", "face_mtlIDs"};
  for (size_t i = 0; i < sizeof records / sizeof records[0]; ++i) {
    if (setRawValue(renderer, id, names[i], records[i]) != 0) return;
  }
  Tarn::RenderPlugin(&renderer, id).setPropertyValue("map_channels", Tarn::Value::list(channels));
}

}  // namespace pim

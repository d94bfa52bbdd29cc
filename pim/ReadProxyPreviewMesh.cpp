/*
 * Has the SDK allocate the preview buffers, checks the reported counts and copies the data into
 * the caller's vectors. The outputs are emptied first and filled only after all checks pass.
 */
#include "pim/ReadProxyPreviewMesh.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <cstring>
#include <memory>

namespace pim {

namespace {

struct SdkFree {
  void operator()(void* block) const {
    if (block) TarnSdkApi.C_memory_free(block);
  }
};

bool countFits(int64_t count, const void* buffer) {
  // The upper limit also bounds the copies: 16,777,216 elements of 12 bytes are 192 MiB per list.
  return count >= 0 && count <= kMaxPreviewElements && (count == 0 || buffer);
}

}  // namespace

bool readProxyPreviewMesh(const Tarn::RenderPlugin& plugin, std::vector<Vector3f>& vertices,
                          std::vector<Triangle>& triangles, int flag) {
  vertices.clear();
  triangles.clear();
  TarnSdkRenderer* handle = plugin.renderer ? plugin.renderer->handle() : nullptr;
  if (!handle) return false;
  float* vertexData = nullptr;
  int32_t* triangleData = nullptr;
  int64_t vertexCount = 0;
  int64_t triangleCount = 0;
  const int result = TarnSdkApi.Tarn_TarnRenderer_readProxyPreview(
      handle, 0, plugin.id, &vertexData, &triangleData, &vertexCount, &triangleCount, flag);
  // Ownership is taken before the result is tested, so buffers left by a refused read are freed
  // too.
  const std::unique_ptr<float, SdkFree> ownedVertices(vertexData);
  const std::unique_ptr<int32_t, SdkFree> ownedTriangles(triangleData);
  if (result == 0) return false;
  if (!countFits(vertexCount, vertexData) || !countFits(triangleCount, triangleData)) return false;
  static_assert(sizeof(Vector3f) == 3 * sizeof(float) && sizeof(Triangle) == 3 * sizeof(int32_t),
                "elements of three 32-bit values");
  vertices.reserve(size_t(vertexCount));
  for (int64_t v = 0; v < vertexCount; ++v) {
    // Three floats make a vertex, so vertex 2 starts at float 6.
    const float* p = vertexData + 3 * v;
    vertices.push_back(Vector3f{p[0], p[1], p[2]});
  }
  triangles.resize(size_t(triangleCount));
  // With no triangles the source may be null, which memcpy does not allow even for zero bytes.
  if (triangleCount) {
    std::memcpy(triangles.data(), triangleData, size_t(triangleCount) * sizeof(Triangle));
  }
  return true;
}

}  // namespace pim

// The proxy mesh entries of the stand-in SDK library: GeomStaticMesh plugins written into one proxy
// file, and the preview and the material ids of a GeomMeshFile plugin's file read back (the file
// format: ProxyFile.h).
#include "CallLog.h"
#include "ProxyFile.h"
#include "SdkExports.h"
#include "SdkMemory.h"
#include "SdkRenderer.h"

#include <cstring>
#include <memory>
#include <string>

using namespace tarnsdk;

namespace {

constexpr const char* kStaticMeshClass = "GeomStaticMesh";
constexpr const char* kMeshFileClass = "GeomMeshFile";

// What a full read keeps between its two steps.
struct ProxyReadState {
  std::string path;
  uint64_t flags = 0;
  uint64_t materialIdCount = 0;
};

bool isOfClass(TarnSdkRenderer* r, int64_t id, const char* className) {
  const char* cls = r->className(id);
  return cls && std::strcmp(cls, className) == 0;
}

// A list property's value as the renderer holds it (false when it has none or cannot be read).
bool valueOf(TarnSdkRenderer* r, int64_t id, const char* property, SdkValue& out) {
  std::vector<uint32_t> words;
  if (!r->getWords(id, property, words)) return false;
  size_t pos = 0;
  return decodeWords(words.data(), words.size(), pos, out);
}

// The file named by a GeomMeshFile plugin.
bool meshFilePath(TarnSdkRenderer* r, int64_t id, std::string& path) {
  if (!isOfClass(r, id, kMeshFileClass)) return false;
  // The schema makes "file" a text: its text form is the text itself.
  return r->getText(id, "file", path) && !path.empty();
}

// One mesh appended to the joined one; false when it is not a mesh or a triangle names a vertex
// it does not have.
bool appendMesh(TarnSdkRenderer* r, int64_t id, const float* transform,
                std::vector<float>& vertices, std::vector<int32_t>& triangles,
                std::vector<int32_t>& materialIds) {
  if (!isOfClass(r, id, kStaticMeshClass)) return false;
  SdkValue points, faces, ids;
  if (!valueOf(r, id, "vertices", points) || points.code != kVectorList) points = SdkValue{};
  if (!valueOf(r, id, "faces", faces) || faces.code != kIntList) faces = SdkValue{};
  if (!valueOf(r, id, "face_mtlIDs", ids) || ids.code != kIntList) ids = SdkValue{};
  const size_t base = vertices.size() / 3;
  const size_t count = points.floats.size() / 3;
  if (base + count > size_t(INT32_MAX)) return false;
  for (size_t v = 0; v < count; ++v) {
    const float* p = &points.floats[3 * v];
    if (!transform) {
      vertices.insert(vertices.end(), p, p + 3);
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      vertices.push_back(transform[axis] * p[0] + transform[3 + axis] * p[1] +
                         transform[6 + axis] * p[2] + transform[9 + axis]);
    }
  }
  const size_t triangleCount = faces.ints.size() / 3;
  for (size_t t = 0; t < triangleCount; ++t) {
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t index = faces.ints[3 * t + size_t(corner)];
      if (index < 0 || size_t(index) >= count) return false;
      triangles.push_back(int32_t(base + size_t(index)));
    }
    materialIds.push_back(t < ids.ints.size() ? ids.ints[t] : 0);
  }
  return true;
}

}  // namespace

int Tarn_TarnRenderer_createProxyFile(TarnSdkRenderer* r, int, size_t count, const int64_t* ids,
                                      const float* transforms,
                                      const TarnSdkProxyCreateParams* params) {
  countCall();
  logCall("createProxyFile", CallArgs()
                                 .integer(static_cast<long long>(count))
                                 .integer(transforms ? 1 : 0)
                                 .text(params ? params->path : nullptr)
                                 .integer(params ? params->previewFaces : 0));
  if (!r || !params || !params->path || !*params->path || count == 0 || !ids) return -1;
  std::vector<float> vertices;
  std::vector<int32_t> triangles;
  std::vector<int32_t> materialIds;
  for (size_t i = 0; i < count; ++i) {
    const float* transform = transforms ? transforms + 12 * i : nullptr;
    if (!appendMesh(r, ids[i], transform, vertices, triangles, materialIds)) return 2;
  }
  return writeProxyFile(params->path, uint32_t(count), params->previewFaces, vertices, triangles,
                        materialIds)
             ? 0
             : 5;
}

int Tarn_TarnRenderer_readProxyPreview(TarnSdkRenderer* r, int, int64_t id, float** vertices,
                                       int32_t** triangles, int64_t* vertexCount,
                                       int64_t* triangleCount, int) {
  countCall();
  if (vertices) *vertices = nullptr;
  if (triangles) *triangles = nullptr;
  if (vertexCount) *vertexCount = 0;
  if (triangleCount) *triangleCount = 0;
  if (!r || !vertices || !triangles || !vertexCount || !triangleCount) return 0;
  std::string path;
  if (!meshFilePath(r, id, path)) return 0;
  ProxyHeader header;
  ProxyMesh mesh;
  if (!readProxyFile(path, kProxyPreview, header, mesh)) return 0;
  auto* v = static_cast<float*>(allocate(mesh.previewVertices.size() * sizeof(float)));
  auto* t = static_cast<int32_t*>(allocate(mesh.previewTriangles.size() * sizeof(int32_t)));
  if (!v || !t) {
    release(v);
    release(t);
    return 0;
  }
  if (!mesh.previewVertices.empty()) {
    std::memcpy(v, mesh.previewVertices.data(), mesh.previewVertices.size() * sizeof(float));
  }
  if (!mesh.previewTriangles.empty()) {
    std::memcpy(t, mesh.previewTriangles.data(), mesh.previewTriangles.size() * sizeof(int32_t));
  }
  *vertices = v;
  *triangles = t;
  *vertexCount = int64_t(header.previewVertexCount);
  *triangleCount = int64_t(header.previewTriangleCount);
  return 1;
}

int Tarn_TarnRenderer_readProxyFullPrepare(TarnSdkRenderer* r, int64_t id, TarnSdkProxyData* record,
                                           void** state) {
  countCall();
  if (state) *state = nullptr;
  if (!r || !record || !state) return 0;
  auto read = std::make_unique<ProxyReadState>();
  if (!meshFilePath(r, id, read->path)) return 0;
  ProxyHeader header;
  if (!readProxyHeader(read->path, header)) return 0;
  read->flags = record->requestFlags;
  // The count as the file declares it: the finalize step reads and checks the data.
  if (read->flags & kTarnSdkProxyMaterialIds) {
    record->materialIdCount = header.triangleCount;
    read->materialIdCount = header.triangleCount;
  }
  *state = read.release();
  return 1;
}

int Tarn_TarnRenderer_readProxyFullFinalize(TarnSdkRenderer* r, TarnSdkProxyData* record,
                                            void* state) {
  countCall();
  std::unique_ptr<ProxyReadState> read(static_cast<ProxyReadState*>(state));
  if (!r || !record || !read) return 0;
  // A request withdrawn since the prepare step ends the read with nothing written.
  if (!(read->flags & record->requestFlags & kTarnSdkProxyMaterialIds)) return 1;
  ProxyHeader header;
  ProxyMesh mesh;
  if (!readProxyFile(read->path, kProxyMaterialIds, header, mesh)) return 0;
  if (mesh.materialIds.size() != read->materialIdCount ||
      record->materialIdCount != read->materialIdCount) {
    return 0;
  }
  if (!mesh.materialIds.empty()) {
    if (!record->materialIds) return 0;
    std::memcpy(record->materialIds, mesh.materialIds.data(),
                mesh.materialIds.size() * sizeof(int32_t));
  }
  return 1;
}

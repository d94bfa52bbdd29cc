// UV helpers and mesh helpers of the stand-in's C API: a face's triangles over its loop vertices,
// with the texture coordinates of the model file.
#include "ApiRefs.h"

using namespace sketchup;

namespace {

// Remembers the face and which sides were asked for. The face is not owned, and no coordinates are
// copied at this stage.
struct UvHelper {
  const Face* face = nullptr;
  bool front = false;
  bool back = false;
};

// `vertices`, `front` and `back` run in parallel, one entry per vertex, and each three `indices`
// make a triangle. All of it is copied from the face, so the helper can be read after the UV
// helper is released.
struct MeshHelper {
  std::vector<SUPoint3D> vertices;
  std::vector<size_t> indices;
  std::vector<SUPoint3D> front;
  std::vector<SUPoint3D> back;
};

SUPoint3D point(const Point& p) { return {p.x, p.y, p.z}; }

template <typename T>
SUResult copyItems(const std::vector<T>& items, size_t capacity, T out[], size_t* count) {
  // A null array is allowed when the capacity is 0.
  if (!count || (capacity > 0 && !out)) return SU_ERROR_NULL_POINTER_OUTPUT;
  // Copies what fits and reports that number, not the total: 5 items with capacity 3 give 3. The
  // full size has to come from the matching count function.
  const size_t n = items.size() < capacity ? items.size() : capacity;
  for (size_t i = 0; i < n; ++i) out[i] = items[i];
  *count = n;
  return SU_ERROR_NONE;
}

}  // namespace

SUResult SUFaceGetUVHelper(SUFaceRef face, int front, int back, SUTextureWriterRef,
                           SUUVHelperRef* out) {
  if (!face.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  // A handle already in use is refused, since overwriting it would lose the object it points to.
  // Callers start with a null ptr.
  if (out->ptr) return SU_ERROR_OVERWRITE_VALID;
  out->ptr = new UvHelper{recordOf<Face>(face), front != 0, back != 0};
  return SU_ERROR_NONE;
}

SUResult SUUVHelperRelease(SUUVHelperRef* helper) {
  if (!helper) return SU_ERROR_NULL_POINTER_INPUT;
  if (!helper->ptr) return SU_ERROR_INVALID_INPUT;
  delete recordOf<UvHelper>(*helper);
  // Clearing the caller's handle makes a second release through it answer SU_ERROR_INVALID_INPUT
  // and not delete twice.
  helper->ptr = nullptr;
  return SU_ERROR_NONE;
}

// The positions, triangles and coordinates come from the face passed here; the UV helper
// contributes its two side flags.
SUResult SUMeshHelperCreateWithUVHelper(SUMeshHelperRef* out, SUFaceRef face,
                                        SUUVHelperRef helper) {
  if (!face.ptr || !helper.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (out->ptr) return SU_ERROR_OVERWRITE_VALID;
  const Face& record = *recordOf<Face>(face);
  const UvHelper& uv = *recordOf<UvHelper>(helper);
  auto* mesh = new MeshHelper;
  // The order of faceVertices is the order that the triangle indices and both coordinate lists
  // refer to, so it must not change on its own.
  for (const Vertex* v : faceVertices(record)) mesh->vertices.push_back(point(v->position));
  mesh->indices = record.triangles;
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    // A requested side needs one stored entry per vertex, as the list is indexed without a check.
    // A side not asked for is filled with s = 0, t = 0, q = 1, which keeps the lists equally long
    // and leaves a q that can be divided by.
    mesh->front.push_back(uv.front ? point(record.frontStq[i]) : SUPoint3D{0, 0, 1});
    mesh->back.push_back(uv.back ? point(record.backStq[i]) : SUPoint3D{0, 0, 1});
  }
  out->ptr = mesh;
  return SU_ERROR_NONE;
}

SUResult SUMeshHelperRelease(SUMeshHelperRef* helper) {
  if (!helper) return SU_ERROR_NULL_POINTER_INPUT;
  if (!helper->ptr) return SU_ERROR_INVALID_INPUT;
  delete recordOf<MeshHelper>(*helper);
  helper->ptr = nullptr;
  return SU_ERROR_NONE;
}

SUResult SUMeshHelperGetNumVertices(SUMeshHelperRef helper, size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<MeshHelper>(helper)->vertices.size();
  return SU_ERROR_NONE;
}

SUResult SUMeshHelperGetNumTriangles(SUMeshHelperRef helper, size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<MeshHelper>(helper)->indices.size() / 3;
  return SU_ERROR_NONE;
}

SUResult SUMeshHelperGetVertices(SUMeshHelperRef helper, size_t capacity, SUPoint3D out[],
                                 size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  return copyItems(recordOf<MeshHelper>(helper)->vertices, capacity, out, count);
}

// The capacity counts single indices, so a caller needs three times the number of triangles: 2
// triangles take room for 6.
SUResult SUMeshHelperGetVertexIndices(SUMeshHelperRef helper, size_t capacity, size_t out[],
                                      size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  return copyItems(recordOf<MeshHelper>(helper)->indices, capacity, out, count);
}

// Entries are s, t and q in vertex order, so entry i belongs to vertex i of
// SUMeshHelperGetVertices.
SUResult SUMeshHelperGetFrontSTQCoords(SUMeshHelperRef helper, size_t capacity, SUPoint3D out[],
                                       size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  return copyItems(recordOf<MeshHelper>(helper)->front, capacity, out, count);
}

SUResult SUMeshHelperGetBackSTQCoords(SUMeshHelperRef helper, size_t capacity, SUPoint3D out[],
                                      size_t* count) {
  if (!helper.ptr) return SU_ERROR_INVALID_INPUT;
  return copyItems(recordOf<MeshHelper>(helper)->back, capacity, out, count);
}

// The faces of a collection, read face by face into the template (the layout is in the header).
#include "pim/FaceCollector.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace pim {

namespace {

constexpr size_t kEdgesPerEntry = 30;  // edge-visibility bits per integer of the table

// The classes of "TarnInfo" whose definitions still give their faces.
bool keepsFaces(const std::string& className) {
  return className == "LightMesh" || className == "TarnClipper" || className == "GeomHair";
}

// Releases what the C API made, on every way out, only when it was made.
struct TypedValueHolder {
  // Starts invalid because the C API's create functions refuse to write over a valid reference,
  // and so that the destructor can tell whether anything was made.
  SUTypedValueRef value = SU_INVALID;
  ~TypedValueHolder() {
    if (!SUIsInvalid(value)) SUTypedValueRelease(&value);
  }
};
struct StringHolder {
  SUStringRef text = SU_INVALID;
  ~StringHolder() {
    if (!SUIsInvalid(text)) SUStringRelease(&text);
  }
};
// Owns the UV helper and the mesh helper made with it. The mesh is released first, in reverse
// order of creation.
struct MeshHolder {
  SUUVHelperRef uv = SU_INVALID;
  SUMeshHelperRef mesh = SU_INVALID;
  ~MeshHolder() {
    if (!SUIsInvalid(mesh)) SUMeshHelperRelease(&mesh);
    if (!SUIsInvalid(uv)) SUUVHelperRelease(&uv);
  }
};

// False when the dictionary's "class" value is a text that names a class without faces.
bool dictionaryLetsFacesThrough(SUAttributeDictionaryRef tarnInfo) {
  // Whatever cannot be read counts as permission: no dictionary, no "class" value, a value of
  // another type or a failed call gives true. Only a value that is a text reaches keepsFaces and
  // can hold the faces back.
  if (SUIsInvalid(tarnInfo)) return true;
  TypedValueHolder value;
  if (SUTypedValueCreate(&value.value) != SU_ERROR_NONE) return true;
  if (SUAttributeDictionaryGetValue(tarnInfo, "class", &value.value) != SU_ERROR_NONE) return true;
  SUTypedValueType type = SUTypedValueType_Empty;
  if (SUTypedValueGetType(value.value, &type) != SU_ERROR_NONE) return true;
  if (type != SUTypedValueType_String) return true;
  StringHolder text;
  if (SUStringCreate(&text.text) != SU_ERROR_NONE) return true;
  if (SUTypedValueGetString(value.value, &text.text) != SU_ERROR_NONE) return true;
  return keepsFaces(utf8Text(text.text));
}

// The material id of one side: the Integer entity id, or nil.
VALUE sideMaterialId(SUFaceRef face, bool front) {
  SUMaterialRef material = SU_INVALID;
  const SUResult result =
      front ? SUFaceGetFrontMaterial(face, &material) : SUFaceGetBackMaterial(face, &material);
  if (result != SU_ERROR_NONE || SUIsInvalid(material)) return Qnil;
  int32_t id = 0;
  if (SUEntityGetID(SUMaterialToEntity(material), &id) != SU_ERROR_NONE) return Qnil;
  return materialIdValue(id);
}

// Both the face's own hidden flag and the visibility of its layer must allow it. A query that
// fails makes the face count as not shown.
bool faceIsShown(SUFaceRef face) {
  SUDrawingElementRef element = SUFaceToDrawingElement(face);
  int hidden = 1;
  if (SUDrawingElementGetHidden(element, &hidden) != SU_ERROR_NONE || hidden) return false;
  SULayerRef layer = SU_INVALID;
  if (SUDrawingElementGetLayer(element, &layer) != SU_ERROR_NONE) return false;
  int visible = 0;
  return SULayerGetVisibility(layer, &visible) == SU_ERROR_NONE && visible;
}

// C API road: the face's triangulated mesh into the collector's arrays.
bool readApiMesh(SUFaceRef face, FaceCollector& collector) {
  // An early return below leaves the template untouched: the arrays written here are scratch, and
  // appendFace copies them only after true comes back. The holder releases the helpers on each of
  // those returns.
  MeshHolder holder;
  if (SUFaceGetUVHelper(face, 1, 1, SUTextureWriterRef SU_INVALID, &holder.uv) != SU_ERROR_NONE) {
    return false;
  }
  if (SUMeshHelperCreateWithUVHelper(&holder.mesh, face, holder.uv) != SU_ERROR_NONE ||
      SUIsInvalid(holder.mesh)) {
    return false;
  }
  size_t vertexCount = 0;
  size_t triangleCount = 0;
  if (SUMeshHelperGetNumVertices(holder.mesh, &vertexCount) != SU_ERROR_NONE ||
      SUMeshHelperGetNumTriangles(holder.mesh, &triangleCount) != SU_ERROR_NONE) {
    return false;
  }
  // The arrays must have their final size before their data pointers are taken, because assign may
  // move the storage. With 4 vertices and 2 triangles the positions get 12 doubles and the corners
  // 6 entries.
  collector.sizeFace(vertexCount, triangleCount);
  static_assert(sizeof(SUPoint3D) == 3 * sizeof(double), "points are three doubles");
  auto* positions = reinterpret_cast<SUPoint3D*>(collector.positions.data());
  auto* front = reinterpret_cast<SUPoint3D*>(collector.frontCoordinates.data());
  auto* back = reinterpret_cast<SUPoint3D*>(collector.backCoordinates.data());
  size_t got = 0;
  // A call may succeed and still deliver fewer entries than asked for. The rest would keep the
  // zeros of sizeFace and pass for real points, so a short count drops the face, here and in the
  // reads below.
  if (SUMeshHelperGetVertices(holder.mesh, vertexCount, positions, &got) != SU_ERROR_NONE ||
      got != vertexCount) {
    return false;
  }
  if (SUMeshHelperGetFrontSTQCoords(holder.mesh, vertexCount, front, &got) != SU_ERROR_NONE ||
      got != vertexCount) {
    return false;
  }
  if (SUMeshHelperGetBackSTQCoords(holder.mesh, vertexCount, back, &got) != SU_ERROR_NONE ||
      got != vertexCount) {
    return false;
  }
  const size_t cornerCount = 3 * triangleCount;
  if (SUMeshHelperGetVertexIndices(holder.mesh, cornerCount, collector.corners.data(), &got) !=
          SU_ERROR_NONE ||
      got != cornerCount) {
    return false;
  }
  // A corner beyond the face's vertices would be appended as a corner of another face's vertex.
  for (size_t corner : collector.corners) {
    if (corner >= vertexCount) return false;
  }
  // Comes last because it looks up loop vertices in the positions and loop edges in the corners
  // read above. It reports no failure: what it cannot read leaves an edge bit 0 or a vertex
  // without its own normal, and the face is kept.
  markEdgesAndNormals(face, collector);
  return true;
}

// Treats the point as a row vector: entries 0 to 2 are the image of the x axis, 3 to 5 of y, 6 to
// 8 of z, and 9 to 11 the offset. With an identity linear part and the offset (10, 0, 0), the
// point (1, 2, 3) becomes (11, 2, 3), while a normal, mapped without offset, stays as it is.
Vector3f mapped(double x, double y, double z, const EditTransform* t, bool withOffset) {
  const float fx = float(x), fy = float(y), fz = float(z);
  if (!t) return {fx, fy, fz};
  const EditTransform& m = *t;
  Vector3f out{fx * m[0] + fy * m[3] + fz * m[6], fx * m[1] + fy * m[4] + fz * m[7],
               fx * m[2] + fy * m[5] + fz * m[8]};
  if (withOffset) {
    out.x += m[9];
    out.y += m[10];
    out.z += m[11];
  }
  return out;
}

// The homogeneous (2, 3, 2) gives u = 1 and v = 1.5.
Vector3f textureCoordinate(const double* stq, bool hasMaterial) {
  const double reciprocal = 1.0 / stq[2];
  return {float(stq[0] * reciprocal), float(stq[1] * reciprocal), hasMaterial ? 1.0f : 0.0f};
}

// Appends the collector's current face to the template (the order of the header).
void appendCollected(FaceCollector& c, const EditTransform* transform, int32_t materialIndex,
                     bool hasFront, bool hasBack) {
  MeshTemplateRecord& t = *c.meshTemplate;
  const size_t vertexCount = c.positions.size() / 3;
  const size_t cornerCount = c.corners.size();
  // Both offsets must be taken before anything is appended, since the loops below grow these
  // tables. Corners count from the start of the template: with 8 points already there, the face's
  // corner 2 is written as 10.
  const size_t base = t.points->entries.size();
  const size_t firstEdge = t.faces->entries.size();
  for (size_t i = 0; i < vertexCount; ++i) {
    const double* p = &c.positions[3 * i];
    t.points->entries.push_back(mapped(p[0], p[1], p[2], transform, true));
  }
  for (size_t i = 0; i < vertexCount; ++i) {
    const double* n = &c.normals[3 * i];
    t.normals->entries.push_back(mapped(n[0], n[1], n[2], transform, false));
  }
  for (size_t i = 0; i < vertexCount; ++i) {
    t.frontUvs->entries.push_back(textureCoordinate(&c.frontCoordinates[3 * i], hasFront));
  }
  for (size_t i = 0; i < vertexCount; ++i) {
    t.backUvs->entries.push_back(textureCoordinate(&c.backCoordinates[3 * i], hasBack));
  }
  std::vector<int32_t>& visibility = t.edgeVisibility->entries;
  for (size_t j = 0; j < cornerCount; ++j) {
    const size_t edge = firstEdge + j;
    // A face may continue an entry begun by an earlier one. With firstEdge 27 the first triangle
    // fills bits 27 to 29 of entry 0, and edge 30 opens entry 1 at bit 0. The push happens for
    // clear bits too, or a later edge would index past the end.
    if (edge % kEdgesPerEntry == 0) visibility.push_back(0);
    if (c.edgeBits[j]) {
      visibility[edge / kEdgesPerEntry] |= int32_t(uint32_t(1) << (edge % kEdgesPerEntry));
    }
  }
  for (size_t corner : c.corners) t.faces->entries.push_back(int32_t(base + corner));
  for (size_t i = 0; i < cornerCount / 3; ++i) t.materialIds->entries.push_back(materialIndex);
}

// The bits of a double for ordering positions; -0.0 and 0.0 share one.
uint64_t orderBits(double value) {
  // Adding 0.0 turns -0.0 into 0.0 and changes no other number. The bits do not sort numerically,
  // as negative values come after positive ones, but the searches need only one consistent order.
  const double normal = value + 0.0;
  uint64_t bits = 0;
  std::memcpy(&bits, &normal, sizeof bits);
  return bits;
}

// The vertex index comes last so that vertices at the same position still have a fixed order,
// lowest first.
auto positionKey(const std::vector<double>& positions, size_t vertex) {
  return std::make_tuple(orderBits(positions[3 * vertex]), orderBits(positions[3 * vertex + 1]),
                         orderBits(positions[3 * vertex + 2]), vertex);
}

// The first mesh vertex whose position equals the point exactly, or npos.
size_t findVertex(const FaceCollector& c, const SUPoint3D& point) {
  // Index 0 makes this key no greater than that of any vertex at the point, so lower_bound stops
  // at the lowest index there. If vertices 3 and 7 share the position, 3 is returned.
  const auto key =
      std::make_tuple(orderBits(point.x), orderBits(point.y), orderBits(point.z), size_t(0));
  auto it = std::lower_bound(
      c.vertexOrder.begin(), c.vertexOrder.end(), key,
      [&](size_t vertex, const auto& wanted) { return positionKey(c.positions, vertex) < wanted; });
  if (it == c.vertexOrder.end()) return std::string::npos;
  // Without a match lower_bound gives the next larger key, so the position is compared once more,
  // exactly and with no tolerance.
  const double* p = &c.positions[3 * *it];
  if (p[0] == point.x && p[1] == point.y && p[2] == point.z) return *it;
  return std::string::npos;
}

// Triangle edge e runs from corner e to corner e + 1 of its triangle (the third back to the first).
std::pair<size_t, size_t> triangleEdge(const FaceCollector& c, size_t edge) {
  // Edge 5 belongs to triangle 1 with k = 2, so it runs from entry 5 of the corner list back to
  // entry 3.
  const size_t triangle = edge / 3;
  const size_t k = edge % 3;
  return {c.corners[3 * triangle + k], c.corners[3 * triangle + (k + 1) % 3]};
}

// The first triangle edge, in triangle order, that runs from vertex j to vertex k, or npos.
size_t findTriangleEdge(const FaceCollector& c, size_t j, size_t k) {
  // The direction counts: an edge running from k to j does not match, so the loop and the triangle
  // must pass the two vertices in the same order. The 0 in the key leads to the lowest numbered
  // edge among equals.
  const auto wanted = std::make_tuple(j, k, size_t(0));
  auto it = std::lower_bound(c.edgeOrder.begin(), c.edgeOrder.end(), wanted,
                             [&](size_t edge, const auto& key) {
                               const auto [a, b] = triangleEdge(c, edge);
                               return std::make_tuple(a, b, edge) < key;
                             });
  if (it == c.edgeOrder.end() || triangleEdge(c, *it) != std::make_pair(j, k)) {
    return std::string::npos;
  }
  return *it;
}

// Stores, for each edge use, the normal at its start vertex and then sets the bit of the matching
// triangle edge. The normal comes first so that a hidden edge, which is skipped afterwards, still
// gives its vertex a normal. A failed query skips that step or that edge use, and the walk goes
// on.
void markLoop(SULoopRef loop, FaceCollector& c, std::vector<SUEdgeUseRef>& uses, bool& haveNormal,
              SUVector3D& firstNormal, std::vector<uint8_t>& normalSet) {
  size_t count = 0;
  if (SULoopGetNumVertices(loop, &count) != SU_ERROR_NONE || count == 0) return;
  // A closed loop has as many edge uses as vertices, so the vertex count sizes this buffer.
  uses.assign(count, SUEdgeUseRef SU_INVALID);
  size_t got = 0;
  if (SULoopGetEdgeUses(loop, count, uses.data(), &got) != SU_ERROR_NONE) return;
  for (size_t u = 0; u < got; ++u) {
    SUVertexRef start = SU_INVALID, end = SU_INVALID;
    SUPoint3D from{}, to{};
    if (SUEdgeUseGetStartVertex(uses[u], &start) != SU_ERROR_NONE ||
        SUEdgeUseGetEndVertex(uses[u], &end) != SU_ERROR_NONE ||
        SUVertexGetPosition(start, &from) != SU_ERROR_NONE ||
        SUVertexGetPosition(end, &to) != SU_ERROR_NONE) {
      continue;
    }
    const size_t j = findVertex(c, from);
    if (j == std::string::npos) continue;
    SUVector3D normal{};
    if (SUEdgeUseGetStartVertexNormal(uses[u], &normal) == SU_ERROR_NONE) {
      c.normals[3 * j] = normal.x;
      c.normals[3 * j + 1] = normal.y;
      c.normals[3 * j + 2] = normal.z;
      normalSet[j] = 1;
      if (!haveNormal) {
        firstNormal = normal;
        haveNormal = true;
      }
    }
    SUEdgeRef edge = SU_INVALID;
    if (SUEdgeUseGetEdge(uses[u], &edge) != SU_ERROR_NONE) continue;
    int hidden = 0;
    if (SUDrawingElementGetHidden(SUEdgeToDrawingElement(edge), &hidden) != SU_ERROR_NONE ||
        hidden) {
      continue;
    }
    const size_t k = findVertex(c, to);
    if (k == std::string::npos) continue;
    const size_t triangleEdgeIndex = findTriangleEdge(c, j, k);
    // A diagonal of the triangulation matches no loop edge and so keeps its 0.
    if (triangleEdgeIndex != std::string::npos) c.edgeBits[triangleEdgeIndex] = 1;
  }
}

}  // namespace

// assign both resizes and clears, so nothing of the previous face survives, while the vectors keep
// their capacity. vertexOrder and edgeOrder are left to markEdgesAndNormals, which sizes them
// itself.
void FaceCollector::sizeFace(size_t vertexCount, size_t triangleCount) {
  normals.assign(3 * vertexCount, 0.0);
  positions.assign(3 * vertexCount, 0.0);
  frontCoordinates.assign(3 * vertexCount, 0.0);
  backCoordinates.assign(3 * vertexCount, 0.0);
  corners.assign(3 * triangleCount, 0);
  edgeBits.assign(3 * triangleCount, 0);
}

// The buffer has one byte more than the text for the terminating NUL. Taking the smaller of copied
// and length cuts that byte off should the call count it: for a text of 4 bytes, a copied of 5
// still gives 4.
std::string utf8Text(SUStringRef text) {
  if (SUIsInvalid(text)) return std::string();
  size_t length = 0;
  if (SUStringGetUTF8Length(text, &length) != SU_ERROR_NONE) return std::string();
  std::string buffer(length + 1, '\0');
  size_t copied = 0;
  if (SUStringGetUTF8(text, buffer.size(), buffer.data(), &copied) != SU_ERROR_NONE) {
    return std::string();
  }
  buffer.resize(std::min(copied, length));
  return buffer;
}

// A dictionary whose name cannot be read is passed over and the search goes on. The caller does
// not own the reference returned; it belongs to the entity.
SUAttributeDictionaryRef findAttributeDictionary(SUEntityRef entity, const std::string& name) {
  SUAttributeDictionaryRef none = SU_INVALID;
  size_t count = 0;
  if (SUEntityGetNumAttributeDictionaries(entity, &count) != SU_ERROR_NONE || count == 0) {
    return none;
  }
  std::vector<SUAttributeDictionaryRef> dictionaries(count, none);
  size_t got = 0;
  if (SUEntityGetAttributeDictionaries(entity, count, dictionaries.data(), &got) != SU_ERROR_NONE) {
    return none;
  }
  for (size_t i = 0; i < got; ++i) {
    StringHolder text;
    if (SUStringCreate(&text.text) != SU_ERROR_NONE) continue;
    if (SUAttributeDictionaryGetName(dictionaries[i], &text.text) != SU_ERROR_NONE) continue;
    if (utf8Text(text.text) == name) return dictionaries[i];
  }
  return none;
}

// Needs normals, positions, corners and edgeBits already sized for the face, and positions and
// corners filled. It sorts the vertices by position and the triangle edges by their end vertices,
// so that markLoop can find both by binary search; the sort orders must stay those of findVertex
// and findTriangleEdge.
void markEdgesAndNormals(SUFaceRef face, FaceCollector& c) {
  std::fill(c.edgeBits.begin(), c.edgeBits.end(), uint8_t(0));
  const size_t vertexCount = c.positions.size() / 3;
  c.vertexOrder.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) c.vertexOrder[i] = i;
  std::sort(c.vertexOrder.begin(), c.vertexOrder.end(), [&](size_t a, size_t b) {
    return positionKey(c.positions, a) < positionKey(c.positions, b);
  });
  c.edgeOrder.resize(c.corners.size());
  for (size_t e = 0; e < c.edgeOrder.size(); ++e) c.edgeOrder[e] = e;
  std::sort(c.edgeOrder.begin(), c.edgeOrder.end(), [&](size_t a, size_t b) {
    const auto [a0, a1] = triangleEdge(c, a);
    const auto [b0, b1] = triangleEdge(c, b);
    return std::make_tuple(a0, a1, a) < std::make_tuple(b0, b1, b);
  });

  std::vector<SULoopRef> loops;
  SULoopRef outer = SU_INVALID;
  // Outer and inner loops are read independently, so a face whose holes cannot be read still gets
  // the normals and visible edges of its outline.
  if (SUFaceGetOuterLoop(face, &outer) == SU_ERROR_NONE) loops.push_back(outer);
  size_t innerCount = 0;
  if (SUFaceGetNumInnerLoops(face, &innerCount) == SU_ERROR_NONE && innerCount > 0) {
    std::vector<SULoopRef> inner(innerCount, SULoopRef SU_INVALID);
    size_t got = 0;
    if (SUFaceGetInnerLoops(face, innerCount, inner.data(), &got) == SU_ERROR_NONE) {
      loops.insert(loops.end(), inner.begin(), inner.begin() + std::ptrdiff_t(got));
    }
  }
  std::vector<SUEdgeUseRef> uses;
  std::vector<uint8_t> normalSet(vertexCount, 0);
  bool haveNormal = false;
  SUVector3D firstNormal{};
  for (SULoopRef loop : loops) markLoop(loop, c, uses, haveNormal, firstNormal, normalSet);
  // A mesh vertex that is no loop vertex takes the face's normal (every edge use of a face carries
  // it).
  for (size_t i = 0; haveNormal && i < vertexCount; ++i) {
    if (normalSet[i]) continue;
    c.normals[3 * i] = firstNormal.x;
    c.normals[3 * i + 1] = firstNormal.y;
    c.normals[3 * i + 2] = firstNormal.z;
  }
}

// Appends only after the whole mesh was read, so the tables grow by complete faces and stay in
// step with each other. An exception from the Ruby road also leaves before the append.
void appendFace(FaceCollector& collector, SUFaceRef face, RubyFaceRoad* rubyRoad, size_t rubyIndex,
                const EditTransform* transform) {
  if (!faceIsShown(face)) return;
  const VALUE front = sideMaterialId(face, true);
  const VALUE back = sideMaterialId(face, false);
  const int32_t materialIndex = collector.meshTemplate->materialTable->fetch(front, back);
  const bool read =
      rubyRoad ? rubyRoad->readMesh(rubyIndex, collector) : readApiMesh(face, collector);
  if (!read) return;
  appendCollected(collector, transform, materialIndex, front != Qnil, back != Qnil);
}

void collectFaces(FaceCollector& collector, SUEntitiesRef entities, RubyFaceRoad* rubyRoad,
                  SUAttributeDictionaryRef tarnInfo, const EditTransform* transform) {
  size_t count = 0;
  if (SUEntitiesGetNumFaces(entities, &count) != SU_ERROR_NONE || count == 0) return;
  if (!dictionaryLetsFacesThrough(tarnInfo)) return;
  MeshTemplateRecord& t = *collector.meshTemplate;
  // One triangle, three corners, is the least a face needs; larger faces make the tables grow
  // further.
  t.faces->entries.reserve(t.faces->entries.size() + 3 * count);
  t.points->entries.reserve(t.points->entries.size() + 3 * count);
  t.normals->entries.reserve(t.normals->entries.size() + 3 * count);
  collector.faces.assign(count, SUFaceRef SU_INVALID);
  if (!rubyRoad) {
    size_t got = 0;
    if (SUEntitiesGetFaces(entities, count, collector.faces.data(), &got) != SU_ERROR_NONE ||
        got != count) {
      return;
    }
    for (SUFaceRef face : collector.faces) appendFace(collector, face, nullptr, 0, transform);
    return;
  }
  if (!rubyRoad->takeFaces(count)) return;
  for (size_t i = 0; i < count; ++i) {
    // Ends the reading, but the faces appended before this one stay in the template. takeFaces, by
    // contrast, fails before the first face is read.
    if (!rubyRoad->faceAt(i, collector.faces[i])) return;
    appendFace(collector, collector.faces[i], rubyRoad, i, transform);
  }
}

}  // namespace pim

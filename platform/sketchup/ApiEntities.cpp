// Entities, drawing elements, layers, materials, faces, loops, edges and vertices of the stand-in's
// C API.
#include "ApiRefs.h"

using namespace sketchup;

namespace {

// Taking an Entity* makes the callers convert to the base class before the type is lost in the
// ref, so SUEntityGetID reads back the same type that was stored.
SUEntityRef entityRef(Entity* entity) { return refOf<SUEntityRef>(entity); }

// Serves faces and edges alike, so the hidden flag and the layer are read through one pair of
// functions.
SUDrawingElementRef elementRef(DrawingElement* element) {
  return refOf<SUDrawingElementRef>(element);
}

// Shared by the front and back getters. A side without a material is an ordinary case, answered
// with SU_ERROR_NO_DATA and `out` left as it was, so callers must look at the result before using
// the ref.
SUResult materialOf(SUFaceRef face, SUMaterialRef* out, bool front) {
  if (!face.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  Face* record = recordOf<Face>(face);
  Material* material = front ? record->front : record->back;
  if (!material) return SU_ERROR_NO_DATA;
  *out = refOf<SUMaterialRef>(material);
  return SU_ERROR_NONE;
}

}  // namespace

SUResult SUEntityGetID(SUEntityRef entity, int32_t* id) {
  if (!entity.ptr) return SU_ERROR_INVALID_INPUT;
  // The input handle is tested before the output pointer, here and in the getters below, so a call
  // with both wrong reports the invalid input.
  if (!id) return SU_ERROR_NULL_POINTER_OUTPUT;
  *id = recordOf<Entity>(entity)->id;
  return SU_ERROR_NONE;
}

// The ref points at the collection inside the model. It is borrowed, needs no release and is good
// only while the model exists.
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* out) {
  if (!model.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  *out = refOf<SUEntitiesRef>(&recordOf<Model>(model)->entities);
  return SU_ERROR_NONE;
}

// Answers the same kind of ref as the model does, so one set of SUEntities calls walks both the
// model and its definitions.
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition, SUEntitiesRef* out) {
  if (!definition.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  *out = refOf<SUEntitiesRef>(&recordOf<ComponentDefinition>(definition)->entities);
  return SU_ERROR_NONE;
}

// Returns the ref itself with no result code, so the caller has to pass a valid definition.
SUEntityRef SUComponentDefinitionToEntity(SUComponentDefinitionRef definition) {
  return entityRef(static_cast<Entity*>(recordOf<ComponentDefinition>(definition)));
}

// Tells the caller how large an array to bring to SUEntitiesGetFaces.
SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count) {
  if (!entities.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<Entities>(entities)->faces.size();
  return SU_ERROR_NONE;
}

SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t capacity, SUFaceRef out[],
                            size_t* count) {
  if (!entities.ptr) return SU_ERROR_INVALID_INPUT;
  // The faces are held through owning pointers. The lambda passes out the bare address, so the
  // refs do not keep a face alive.
  return copyRefs(recordOf<Entities>(entities)->faces, capacity, out, count,
                  [](const auto& f) { return f.get(); });
}

// Reports the element's own flag and nothing of its layer. Whether the layer is shown is a
// separate question, asked through SUDrawingElementGetLayer and then SULayerGetVisibility.
SUResult SUDrawingElementGetHidden(SUDrawingElementRef element, int* hidden) {
  if (!element.ptr) return SU_ERROR_INVALID_INPUT;
  if (!hidden) return SU_ERROR_NULL_POINTER_OUTPUT;
  *hidden = recordOf<DrawingElement>(element)->hidden ? 1 : 0;
  return SU_ERROR_NONE;
}

SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* out) {
  if (!element.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  Layer* layer = recordOf<DrawingElement>(element)->layer;
  // An element may have no layer, which is reported as missing data and not as a null ref.
  if (!layer) return SU_ERROR_NO_DATA;
  *out = refOf<SULayerRef>(layer);
  return SU_ERROR_NONE;
}

SUResult SULayerGetVisibility(SULayerRef layer, int* visible) {
  if (!layer.ptr) return SU_ERROR_INVALID_INPUT;
  if (!visible) return SU_ERROR_NULL_POINTER_OUTPUT;
  *visible = recordOf<Layer>(layer)->visible ? 1 : 0;
  return SU_ERROR_NONE;
}

SUEntityRef SUMaterialToEntity(SUMaterialRef material) {
  return entityRef(static_cast<Entity*>(recordOf<Material>(material)));
}

SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face) {
  return elementRef(static_cast<DrawingElement*>(recordOf<Face>(face)));
}

SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* out) {
  return materialOf(face, out, true);
}

SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* out) {
  return materialOf(face, out, false);
}

SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* out) {
  if (!face.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  *out = refOf<SULoopRef>(&recordOf<Face>(face)->outer);
  return SU_ERROR_NONE;
}

SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count) {
  if (!face.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<Face>(face)->inner.size();
  return SU_ERROR_NONE;
}

SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t capacity, SULoopRef out[], size_t* count) {
  if (!face.ptr) return SU_ERROR_INVALID_INPUT;
  // Inner loops are held through pointers, while the outer loop is a member of the face; both come
  // out as the same kind of ref.
  return copyRefs(recordOf<Face>(face)->inner, capacity, out, count,
                  [](const auto& loop) { return loop.get(); });
}

SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count) {
  if (!loop.ptr) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = recordOf<Loop>(loop)->vertices.size();
  return SU_ERROR_NONE;
}

SUResult SULoopGetEdgeUses(SULoopRef loop, size_t capacity, SUEdgeUseRef out[], size_t* count) {
  if (!loop.ptr) return SU_ERROR_INVALID_INPUT;
  std::vector<EdgeUse*> uses;
  // Iterates by reference because the addresses are kept: they must be those of the loop's own
  // records, not of copies. The local vector is gone after the call, but the records it pointed at
  // stay in the loop.
  for (EdgeUse& use : recordOf<Loop>(loop)->uses) uses.push_back(&use);
  return copyRefs(uses, capacity, out, count, [](EdgeUse* use) { return use; });
}

SUResult SUEdgeUseGetStartVertex(SUEdgeUseRef use, SUVertexRef* out) {
  if (!use.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  // A use stores its loop and a position in it, and the start vertex is the one at that position.
  // The ref is the address of an element in the loop's vector, so it holds only while that vector
  // is not resized.
  EdgeUse* record = recordOf<EdgeUse>(use);
  *out = refOf<SUVertexRef>(&record->loop->vertices[record->index]);
  return SU_ERROR_NONE;
}

SUResult SUEdgeUseGetEndVertex(SUEdgeUseRef use, SUVertexRef* out) {
  if (!use.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  EdgeUse* record = recordOf<EdgeUse>(use);
  // The end is the next vertex, and the remainder closes the loop: with 4 vertices, index 1 ends
  // at 2 and index 3 ends at (3 + 1) % 4 = 0.
  std::vector<Vertex>& vertices = record->loop->vertices;
  *out = refOf<SUVertexRef>(&vertices[(record->index + 1) % vertices.size()]);
  return SU_ERROR_NONE;
}

SUResult SUEdgeUseGetStartVertexNormal(SUEdgeUseRef use, SUVector3D* normal) {
  if (!use.ptr) return SU_ERROR_INVALID_INPUT;
  if (!normal) return SU_ERROR_NULL_POINTER_OUTPUT;
  // The normal is stored with the use and not with the vertex, so one corner can have a different
  // normal in each use.
  const Point& n = recordOf<EdgeUse>(use)->startNormal;
  *normal = {n.x, n.y, n.z};
  return SU_ERROR_NONE;
}

SUResult SUEdgeUseGetEdge(SUEdgeUseRef use, SUEdgeRef* out) {
  if (!use.ptr) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  *out = refOf<SUEdgeRef>(recordOf<EdgeUse>(use)->edge);
  return SU_ERROR_NONE;
}

// Gives access to the edge's hidden flag and layer, which are kept on its DrawingElement base.
SUDrawingElementRef SUEdgeToDrawingElement(SUEdgeRef edge) {
  return elementRef(static_cast<DrawingElement*>(recordOf<Edge>(edge)));
}

// Copies the coordinates as they are stored, with no transformation applied.
SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position) {
  if (!vertex.ptr) return SU_ERROR_INVALID_INPUT;
  if (!position) return SU_ERROR_NULL_POINTER_OUTPUT;
  const Point& p = recordOf<Vertex>(vertex)->position;
  *position = {p.x, p.y, p.z};
  return SU_ERROR_NONE;
}

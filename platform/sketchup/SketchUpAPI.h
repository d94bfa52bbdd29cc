/* The SketchUp C API of the stand-in host (README.md): the functions the extension module calls,
 * over an in-memory model read from a model file. Usable from C.
 *
 * Every object is reached through a reference, a struct holding one pointer; a null pointer is an
 * invalid reference. References to parts of a model stay valid as long as the model (models are
 * kept for the life of the process). Strings, typed values, UV helpers and mesh helpers are made by
 * their create functions and released by their release functions. */
#ifndef SKETCHUP_STANDIN_SKETCHUPAPI_H
#define SKETCHUP_STANDIN_SKETCHUPAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SU_EXPORT __attribute__((visibility("default")))

typedef enum {
  SU_ERROR_NONE = 0,
  SU_ERROR_NULL_POINTER_INPUT,
  SU_ERROR_INVALID_INPUT,
  SU_ERROR_NULL_POINTER_OUTPUT,
  SU_ERROR_INVALID_OUTPUT,
  SU_ERROR_OVERWRITE_VALID,
  SU_ERROR_NO_DATA,
  SU_ERROR_OUT_OF_RANGE,
  SU_ERROR_INSUFFICIENT_SIZE,
  SU_ERROR_SERIALIZATION
} SUResult;

#define SU_DEFINE_REF(name) \
  typedef struct {          \
    void* ptr;              \
  } name
SU_DEFINE_REF(SUModelRef);
SU_DEFINE_REF(SUEntitiesRef);
SU_DEFINE_REF(SUEntityRef);
SU_DEFINE_REF(SUDrawingElementRef);
SU_DEFINE_REF(SUComponentDefinitionRef);
SU_DEFINE_REF(SUFaceRef);
SU_DEFINE_REF(SULoopRef);
SU_DEFINE_REF(SUEdgeUseRef);
SU_DEFINE_REF(SUEdgeRef);
SU_DEFINE_REF(SUVertexRef);
SU_DEFINE_REF(SULayerRef);
SU_DEFINE_REF(SUMaterialRef);
SU_DEFINE_REF(SUTextureRef);
SU_DEFINE_REF(SUImageRef);
SU_DEFINE_REF(SUAttributeDictionaryRef);
SU_DEFINE_REF(SUTypedValueRef);
SU_DEFINE_REF(SUStringRef);
SU_DEFINE_REF(SUUVHelperRef);
SU_DEFINE_REF(SUMeshHelperRef);
SU_DEFINE_REF(SUTextureWriterRef);
#undef SU_DEFINE_REF

/* A reference with a null pointer. */
#define SU_INVALID \
  { 0 }
#define SUIsInvalid(ref) ((ref).ptr == 0)

struct SUPoint3D {
  double x, y, z;
};
struct SUVector3D {
  double x, y, z;
};

typedef enum {
  SUTypedValueType_Empty = 0,
  SUTypedValueType_Bool,
  SUTypedValueType_Int32,
  SUTypedValueType_Double,
  SUTypedValueType_String
} SUTypedValueType;

/* ---- strings ---- */
SU_EXPORT SUResult SUStringCreate(SUStringRef* out);
SU_EXPORT SUResult SUStringRelease(SUStringRef* string);
/* The length in bytes without the terminating NUL. */
SU_EXPORT SUResult SUStringGetUTF8Length(SUStringRef string, size_t* length);
/* Copies at most capacity - 1 bytes and a NUL; count is the number of bytes copied. */
SU_EXPORT SUResult SUStringGetUTF8(SUStringRef string, size_t capacity, char* out, size_t* count);

/* ---- typed values and attribute dictionaries ---- */
SU_EXPORT SUResult SUTypedValueCreate(SUTypedValueRef* out);
SU_EXPORT SUResult SUTypedValueRelease(SUTypedValueRef* value);
SU_EXPORT SUResult SUTypedValueGetType(SUTypedValueRef value, SUTypedValueType* type);
/* SU_ERROR_NO_DATA when the value is not a string. */
SU_EXPORT SUResult SUTypedValueGetString(SUTypedValueRef value, SUStringRef* out);
SU_EXPORT SUResult SUAttributeDictionaryGetName(SUAttributeDictionaryRef dictionary,
                                                SUStringRef* out);
/* SU_ERROR_NO_DATA when the dictionary has no value under the key. */
SU_EXPORT SUResult SUAttributeDictionaryGetValue(SUAttributeDictionaryRef dictionary,
                                                 const char* key, SUTypedValueRef* out);

/* ---- entities ---- */
SU_EXPORT SUResult SUEntityGetID(SUEntityRef entity, int32_t* id);
SU_EXPORT SUResult SUEntityGetNumAttributeDictionaries(SUEntityRef entity, size_t* count);
SU_EXPORT SUResult SUEntityGetAttributeDictionaries(SUEntityRef entity, size_t capacity,
                                                    SUAttributeDictionaryRef out[], size_t* count);
SU_EXPORT SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* out);
SU_EXPORT SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition,
                                                    SUEntitiesRef* out);
SU_EXPORT SUEntityRef SUComponentDefinitionToEntity(SUComponentDefinitionRef definition);
SU_EXPORT SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count);
SU_EXPORT SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t capacity, SUFaceRef out[],
                                      size_t* count);
SU_EXPORT SUResult SUDrawingElementGetHidden(SUDrawingElementRef element, int* hidden);
/* SU_ERROR_NO_DATA when the element's layer is unknown. */
SU_EXPORT SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* out);
SU_EXPORT SUResult SULayerGetVisibility(SULayerRef layer, int* visible);
SU_EXPORT SUEntityRef SUMaterialToEntity(SUMaterialRef material);

/* ---- faces, loops, edges and vertices ---- */
SU_EXPORT SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face);
/* SU_ERROR_NO_DATA when the side has no material. */
SU_EXPORT SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* out);
SU_EXPORT SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* out);
SU_EXPORT SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* out);
SU_EXPORT SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count);
SU_EXPORT SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t capacity, SULoopRef out[],
                                       size_t* count);
SU_EXPORT SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count);
/* The loop's edge uses in order; edge use i runs from vertex i to vertex i + 1 (the last one back
 * to vertex 0). */
SU_EXPORT SUResult SULoopGetEdgeUses(SULoopRef loop, size_t capacity, SUEdgeUseRef out[],
                                     size_t* count);
SU_EXPORT SUResult SUEdgeUseGetStartVertex(SUEdgeUseRef use, SUVertexRef* out);
SU_EXPORT SUResult SUEdgeUseGetEndVertex(SUEdgeUseRef use, SUVertexRef* out);
SU_EXPORT SUResult SUEdgeUseGetStartVertexNormal(SUEdgeUseRef use, struct SUVector3D* normal);
SU_EXPORT SUResult SUEdgeUseGetEdge(SUEdgeUseRef use, SUEdgeRef* out);
SU_EXPORT SUDrawingElementRef SUEdgeToDrawingElement(SUEdgeRef edge);
SU_EXPORT SUResult SUVertexGetPosition(SUVertexRef vertex, struct SUPoint3D* position);

/* ---- triangulation and texture coordinates ---- */
/* The writer may be invalid (no texture writer). */
SU_EXPORT SUResult SUFaceGetUVHelper(SUFaceRef face, int front, int back, SUTextureWriterRef writer,
                                     SUUVHelperRef* out);
SU_EXPORT SUResult SUUVHelperRelease(SUUVHelperRef* helper);
SU_EXPORT SUResult SUMeshHelperCreateWithUVHelper(SUMeshHelperRef* out, SUFaceRef face,
                                                  SUUVHelperRef helper);
SU_EXPORT SUResult SUMeshHelperRelease(SUMeshHelperRef* helper);
SU_EXPORT SUResult SUMeshHelperGetNumVertices(SUMeshHelperRef helper, size_t* count);
SU_EXPORT SUResult SUMeshHelperGetNumTriangles(SUMeshHelperRef helper, size_t* count);
SU_EXPORT SUResult SUMeshHelperGetVertices(SUMeshHelperRef helper, size_t capacity,
                                           struct SUPoint3D out[], size_t* count);
/* Three indices per triangle into the vertices. */
SU_EXPORT SUResult SUMeshHelperGetVertexIndices(SUMeshHelperRef helper, size_t capacity,
                                                size_t out[], size_t* count);
SU_EXPORT SUResult SUMeshHelperGetFrontSTQCoords(SUMeshHelperRef helper, size_t capacity,
                                                 struct SUPoint3D out[], size_t* count);
SU_EXPORT SUResult SUMeshHelperGetBackSTQCoords(SUMeshHelperRef helper, size_t capacity,
                                                struct SUPoint3D out[], size_t* count);

/* ---- textures and images ---- */
/* The byte count of the pixels and the bits per pixel (24 or 32). */
SU_EXPORT SUResult SUTextureGetImageDataSize(SUTextureRef texture, size_t* size,
                                             size_t* bitsPerPixel);
SU_EXPORT SUResult SUTextureGetImageData(SUTextureRef texture, size_t size, uint8_t out[]);
/* Width and height in pixels, and the scales (model units per texture width and height). */
SU_EXPORT SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height,
                                          double* sScale, double* tScale);
SU_EXPORT SUResult SUImageGetDataSize(SUImageRef image, size_t* size, size_t* bitsPerPixel);
SU_EXPORT SUResult SUImageGetData(SUImageRef image, size_t size, uint8_t out[]);
SU_EXPORT SUResult SUImageGetPixelDimensions(SUImageRef image, size_t* width, size_t* height);

/* ---- the stand-in's own ---- */
/* Reads a model file (README.md) into a new model, kept for the life of the process.
 * SU_ERROR_SERIALIZATION when the file cannot be read or is not a valid model; error (may be null)
 * then receives a NUL-terminated reason, cut to errorCapacity bytes. */
SU_EXPORT SUResult SUStandInModelLoad(const char* path, SUModelRef* out, char* error,
                                      size_t errorCapacity);

#ifdef __cplusplus
}
#endif

#endif

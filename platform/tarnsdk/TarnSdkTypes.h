// The C interface of the renderer SDK library as this system uses it: handle kinds, the records
// that cross the interface, the callback shapes and one function type `<entry>_fn` for every typed
// entry of TarnSdkEntries.h.
//
// Rules of the interface:
// - Results: 0 means success and -1 means none, unless an entry says otherwise.
// - Memory: every buffer, text, id array or image that an entry marked "F" hands out comes from the
//   library's C_memory_alloc and is freed by the caller with C_memory_free. Texts marked "kept"
//   stay owned by the library.
// - Auto-commit: entries that take an `autoCommit` flag apply their change at once when it is
//   non-zero; otherwise the change waits for Tarn_TarnRenderer_commit.
// - Values travel as 32-bit little-endian words: a type-code word, then the payload (see the
//   renderer wrapper's value encoding).
// - Callbacks run on the library's renderer threads and receive the user pointer given to their
//   setter as their last argument.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque handles.
struct TarnSdkRenderer;            // one renderer
struct TarnSdkImage;               // a picture
struct TarnSdkPropertyDefinition;  // the definition of one property of a plugin class
struct TarnSdkStringVector;        // a list of texts

// The fixed part of the record given to Tarn_TarnRenderer_create; the caller keeps the texts the
// two pointers point at alive during the call.
struct TarnSdkRendererOptions {
  int32_t firstNumber;
  int32_t secondNumber;
  const char* firstTextPointer;
  const char* secondTextPointer;
  int32_t thirdNumber;
  int32_t fourthNumber;
  float realNumber;
  int32_t fifthNumber;
  int32_t processorCount;
  int32_t spareNumber;
  uint8_t flagsA;
  uint8_t flagsB;
  uint8_t reservedBytes[2];
};

static_assert(offsetof(TarnSdkRendererOptions, firstTextPointer) == 8 &&
                  offsetof(TarnSdkRendererOptions, thirdNumber) == 24 &&
                  offsetof(TarnSdkRendererOptions, realNumber) == 32 &&
                  offsetof(TarnSdkRendererOptions, processorCount) == 40 &&
                  offsetof(TarnSdkRendererOptions, flagsA) == 48 &&
                  sizeof(TarnSdkRendererOptions) == 56,
              "the SDK's options layout");

// A run of value words.
struct TarnSdkWords {
  const uint32_t* data;
  size_t count;
};

// What Tarn_getRenderElementInfo tells of a render element; the name is kept by the library.
struct TarnSdkRenderElementInfo {
  int32_t kind;
  int32_t secondCode;
  const char* name;
};

// Callback shapes (the user pointer is always last).
typedef void (*TarnSdkPlainCallback)(void* user);
typedef void (*TarnSdkImageUpdatedCallback)(const void* reserved1, int reserved2,
                                            TarnSdkImage* image, void* user);
typedef void (*TarnSdkDumpMessageCallback)(const char* message, int level, void* user);
typedef void (*TarnSdkProgressCallback)(const char* message, int progress, int total, void* user);
typedef void (*TarnSdkRenderLastCallback)(unsigned char isRendering, void* user);
typedef void (*TarnSdkBucketCallback)(int x, int y, int width, int height, const char* host,
                                      void* user);
typedef void (*TarnSdkBucketReadyCallback)(int x, int y, const char* host, TarnSdkImage* image,
                                           void* user);
typedef void (*TarnSdkRenderViewChangedCallback)(const char* propertyName, void* user);

}  // extern "C"

// ---- entry types ----

// The placeholder type of entries no caller has typed: they take nothing and answer -1.
using TarnSdkUntypedEntry_fn = int();

// Version numbers: four bytes in memory order, byte 0 the patch, byte 1 the minor version, bytes 2
// and 3 the major version (little-endian 16 bits).
using Tarn_getSDKVersion_fn = uint32_t();
using Tarn_getTarnVersion_fn = uint32_t();
// A text describing the renderer's version and build (kept).
using Tarn_getTarnVersionDetails_fn = const char*();
// The text of an error code of Tarn_TarnRenderer_create (kept).
using Tarn_getErrorTextStringFromErrorCode_fn = const char*(int64_t code);
using Tarn_enableFrameBuffer_fn = void(int enable);
// The value words of a property into *buffer (F; null when the property has no value) and their
// count into *wordCount; 0 when a buffer was given.
using Tarn_getPropertyByteArrayByID_fn = int(TarnSdkRenderer*, int64_t id, const char* property,
                                             uint32_t** buffer, size_t* wordCount);
// A render element of the type; the two texts may be null. 0 on success.
using Tarn_newRenderElementPlugin_fn = int(TarnSdkRenderer*, int type, const char* text1,
                                           const char* text2, int64_t* id);
// The plugin ids of the render elements of a type (F), their count into *count.
using Tarn_getRenderElementPluginsList_fn = int64_t*(TarnSdkRenderer*, int type, size_t* count);
// Non-zero when the id names a render element.
using Tarn_getRenderElementInfo_fn = int(TarnSdkRenderer*, int64_t id,
                                         TarnSdkRenderElementInfo* info);

// A renderer, or null with the reason in *errorCode (0: unexplained).
using Tarn_TarnRenderer_create_fn = TarnSdkRenderer*(const TarnSdkRendererOptions* options,
                                                     int64_t* errorCode);
using Tarn_TarnRenderer_release_fn = void(TarnSdkRenderer*);
// Empties the scene (the flag is reserved, 0).
using Tarn_TarnRenderer_reset_fn = int(TarnSdkRenderer*, int flags);
// Below 5: not rendering.
using Tarn_TarnRenderer_getState_fn = int(TarnSdkRenderer*);
// Host lists are texts of addresses separated by ';'.
using Tarn_TarnRenderer_clientAddHosts_fn = int(TarnSdkRenderer*, const char* hosts);
using Tarn_TarnRenderer_clientRemoveHosts_fn = int(TarnSdkRenderer*, const char* hosts);
using Tarn_TarnRenderer_clientGetAllHosts_fn = char*(TarnSdkRenderer*);  // F
// Reads a scene file into the renderer.
using Tarn_TarnRenderer_load_fn = int(TarnSdkRenderer*, const char* path, int autoCommit);
// Why the renderer's last load did not read its file ("" when it did, null for no renderer): a
// text kept by the library until the calling thread's next call of the entry.
using Tarn_TarnRenderer_getLastParserErrorText_fn = const char*(TarnSdkRenderer*);
using Tarn_TarnRenderer_startSync_fn = int(TarnSdkRenderer*);
using Tarn_TarnRenderer_stop_fn = int(TarnSdkRenderer*);
using Tarn_TarnRenderer_setPropertyValueByID_fn = int(TarnSdkRenderer*, int64_t id,
                                                      const char* property, const char* text,
                                                      int autoCommit);
// The value as text (F), or null.
using Tarn_TarnRenderer_getPropertyValueByID_fn = char*(TarnSdkRenderer*, int64_t id,
                                                        const char* property);
// The ids of the plugins of a class, or of all plugins for null (F); their count into *count.
using Tarn_TarnRenderer_getPluginIDsOfType_fn = int64_t*(TarnSdkRenderer*, const char* className,
                                                         size_t* count);
// The property names of a class, for getVectorSize, getVectorElement and releaseVector; null for
// an unknown class.
using Tarn_TarnRenderer_getClassPropertyNames_fn = TarnSdkStringVector*(TarnSdkRenderer*,
                                                                        const char* className);
using Tarn_TarnRenderer_pluginExistsByID_fn = int(TarnSdkRenderer*, int64_t id);
// The id of a named plugin; -1 when there is none.
using Tarn_TarnRenderer_getPluginID_fn = int64_t(TarnSdkRenderer*, const char* name);
using Tarn_TarnRenderer_getPluginName_fn = const char*(TarnSdkRenderer*, int64_t id);      // kept
using Tarn_TarnRenderer_getPluginTypeByID_fn = const char*(TarnSdkRenderer*, int64_t id);  // kept
using Tarn_TarnRenderer_getImage_fn = TarnSdkImage*(TarnSdkRenderer*);                     // F
using Tarn_TarnRenderer_getPropertyDefinitionFromClass_fn =
    const TarnSdkPropertyDefinition*(TarnSdkRenderer*, const char* className, const char* property);
// A plugin of the class under the name (a generated one for null); *id receives its id, also the id
// of an existing plugin of that name (the result is then not 0).
using Tarn_TarnRenderer_newPlugin_fn = int(TarnSdkRenderer*, const char* name,
                                           const char* className, int autoCommit, int64_t* id);
using Tarn_TarnRenderer_deletePluginByID_fn = int(TarnSdkRenderer*, int64_t id, int autoCommit);
using Tarn_TarnRenderer_setBucketInitCallback_fn = void(TarnSdkRenderer*, TarnSdkBucketCallback,
                                                        void* user);
using Tarn_TarnRenderer_setBucketReadyCallback_fn = void(TarnSdkRenderer*,
                                                         TarnSdkBucketReadyCallback, void* user);
using Tarn_TarnRenderer_setBucketFailedCallback_fn = void(TarnSdkRenderer*, TarnSdkBucketCallback,
                                                          void* user);
using Tarn_TarnRenderer_setRenderStartCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                         void* user);
using Tarn_TarnRenderer_setImageUpdatedCallback_fn = void(TarnSdkRenderer*,
                                                          TarnSdkImageUpdatedCallback, void* user);
using Tarn_TarnRenderer_setImageReadyCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                        void* user);
using Tarn_TarnRenderer_setDumpMessageCallback_fn = void(TarnSdkRenderer*,
                                                         TarnSdkDumpMessageCallback, void* user);
using Tarn_TarnRenderer_setRendererCloseCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                           void* user);
using Tarn_TarnRenderer_setSequenceStartCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                           void* user);
using Tarn_TarnRenderer_setSequenceDoneCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                          void* user);
using Tarn_TarnRenderer_setProgressCallback_fn = void(TarnSdkRenderer*, TarnSdkProgressCallback,
                                                      void* user);
using Tarn_TarnRenderer_setRenderViewChangedCallback_fn = void(TarnSdkRenderer*,
                                                               TarnSdkRenderViewChangedCallback,
                                                               void* user);
using Tarn_TarnRenderer_setRenderLastCallback_fn = void(TarnSdkRenderer*, TarnSdkRenderLastCallback,
                                                        void* user);
using Tarn_TarnRenderer_setTFBClosedCallback_fn = void(TarnSdkRenderer*, TarnSdkPlainCallback,
                                                       void* user);
// Applies the pending changes (the flag is 1).
using Tarn_TarnRenderer_commit_fn = int(TarnSdkRenderer*, int flags);
using Tarn_TarnRenderer_setPropertyBytesValueByID_fn = int(TarnSdkRenderer*, int64_t id,
                                                           const char* property,
                                                           const TarnSdkWords* words,
                                                           int autoCommit);
// The bytes of a list property's elements as they lie in memory (integers, floats or vectors).
using Tarn_TarnRenderer_setPropertyBytesValueRawByID_fn = int(TarnSdkRenderer*, int64_t id,
                                                              const char* property,
                                                              const void* bytes, size_t byteCount,
                                                              int autoCommit);

// The id of the plugin a property refers to into *refId (0 or -1: none); the last argument is
// reserved (0). 0 when the property holds a plugin reference.
using Tarn_getPropertyObjectByID_fn = int(TarnSdkRenderer*, int64_t id, const char* property,
                                          int64_t* refId, int reserved);
// Render modes: -1 production, any other number interactive.
using Tarn_TarnRenderer_setRenderMode_fn = int(TarnSdkRenderer*, int mode);
using Tarn_TarnRenderer_getRenderMode_fn = int(TarnSdkRenderer*);
// The options the next render uses; the record the getter returns is F (its text pointers point
// into the same block, or are null).
using Tarn_TarnRenderer_setRenderOptions_fn = int(TarnSdkRenderer*,
                                                  const TarnSdkRendererOptions* options);
using Tarn_TarnRenderer_getRenderOptions_fn = TarnSdkRendererOptions*(TarnSdkRenderer*);
// The frame-buffer window: shown or hidden (the second value is the SDK's, 0 or 1).
using Tarn_TarnRenderer_showFrameBuffer_fn = int(TarnSdkRenderer*, int show, int second);
using Tarn_TarnRenderer_isFrameBufferShown_fn = int(TarnSdkRenderer*);
using Tarn_TarnRenderer_getTfbWindowHandle_fn = void*(TarnSdkRenderer*);
// The frame buffer's state as an opaque block (F, null for none) and its byte length; the selector
// is 2.
using Tarn_TarnRenderer_getTfbState_fn = int64_t(TarnSdkRenderer*, void** block, int selector);
using Tarn_TarnRenderer_setTfbState_fn = int(TarnSdkRenderer*, const void* block, int64_t length,
                                             int selector);
using Tarn_TarnRenderer_setCurrentTime_fn = int(TarnSdkRenderer*, double time);
using Tarn_TarnRenderer_setAnimateProperties_fn = int(TarnSdkRenderer*, int animate);
using Tarn_TarnRenderer_clientGetActiveHosts_fn = char*(TarnSdkRenderer*);  // F
// Starts a render on the renderer's thread; progress and the end arrive through the callbacks.
using Tarn_TarnRenderer_render_fn = int(TarnSdkRenderer*);
// One frame range of a sequence: start, end, step, then 12 bytes.
struct TarnSdkSequenceFrame {
  int32_t start;
  int32_t end;
  int32_t step;
  uint8_t reserved[12];
};
static_assert(sizeof(TarnSdkSequenceFrame) == 24, "frames are packed one after another");
using Tarn_TarnRenderer_renderSequence_fn = int(TarnSdkRenderer*,
                                                const TarnSdkSequenceFrame* frames, int count);
using Tarn_TarnRenderer_continueSequence_fn = int(TarnSdkRenderer*);
// The settings of a scene export: two compression flags, a count of extra entries and their
// pointer.
struct TarnSdkExportSettings {
  int32_t compressFirst;
  int32_t unused1;
  int32_t compressSecond;
  uint8_t zero1[4];
  int32_t extraCount;
  uint8_t zero2[4];
  const void* extra;
};
static_assert(offsetof(TarnSdkExportSettings, compressSecond) == 8 &&
                  offsetof(TarnSdkExportSettings, extraCount) == 16 &&
                  offsetof(TarnSdkExportSettings, extra) == 24 &&
                  sizeof(TarnSdkExportSettings) == 32,
              "the SDK's export settings layout");
// Writes the renderer's scene to a file (settings may be null); 0 when written.
using Tarn_TarnRenderer_exportScene_fn = int(TarnSdkRenderer*, const char* path,
                                             const TarnSdkExportSettings* settings);
using Tarn_TarnRenderer_setImageSizeEx_fn = int(TarnSdkRenderer*, int width, int height, int flags);
// Regions of the frame buffer as the SDK reports them; non-zero when one is set.
struct TarnSdkRenderRegion {
  int32_t left, top, width, height;
};
struct TarnSdkCropRegion {
  int32_t sourceWidth, sourceHeight;
  float left, top, width, height;
};
using Tarn_TarnRenderer_getRenderRegion_fn = int(TarnSdkRenderer*, TarnSdkRenderRegion* region);
using Tarn_TarnRenderer_getCropRegion_fn = int(TarnSdkRenderer*, TarnSdkCropRegion* region);
using Tarn_TarnRenderer_setRenderRegion_fn = int(TarnSdkRenderer*,
                                                 const TarnSdkRenderRegion* region);
using Tarn_TarnRenderer_setCropRegion_fn = int(TarnSdkRenderer*, const TarnSdkCropRegion* region);
// Non-zero when true.
using Tarn_TarnRenderer_isAborted_fn = int(TarnSdkRenderer*);
using Tarn_TarnRenderer_isSequenceDone_fn = int(TarnSdkRenderer*);
// Non-zero when the file was written.
using Tarn_TarnRenderer_saveIrradianceMapFile_fn = int(TarnSdkRenderer*, const char* path);
using Tarn_TarnRenderer_saveLightCacheFile_fn = int(TarnSdkRenderer*, const char* path);
using Tarn_TarnRenderer_saveCausticsFile_fn = int(TarnSdkRenderer*, const char* path);

// Proxy mesh files (the stand-in's format: ProxyFile.h).
// What Tarn_TarnRenderer_createProxyFile is given besides the meshes: 40 bytes, zero but for the
// destination path and the preview's face budget.
struct TarnSdkProxyCreateParams {
  uint8_t reserved0[8];
  const char* path;
  uint8_t reserved1[4];
  int32_t previewFaces;
  uint8_t reserved2[16];
};
static_assert(offsetof(TarnSdkProxyCreateParams, path) == 8 &&
                  offsetof(TarnSdkProxyCreateParams, previewFaces) == 20 &&
                  sizeof(TarnSdkProxyCreateParams) == 40,
              "the SDK's proxy creation parameters layout");
// The record of a full proxy read, 1760 bytes, zeroed by the caller. The caller sets the request
// flags; the prepare step fills the counts of what was requested; the caller puts a buffer of that
// many elements at each requested address; the finalize step fills the buffers. Of the requests
// this system uses only the per-face material ids (kTarnSdkProxyMaterialIds): their count is a
// 64-bit number at bytes 88-95 and the address of 32-bit integers at bytes 80-87. The other bytes
// are the SDK's.
constexpr uint64_t kTarnSdkProxyMaterialIds = 64;
struct TarnSdkProxyData {
  uint8_t reserved0[8];
  uint64_t requestFlags;
  uint8_t reserved1[64];
  int32_t* materialIds;
  uint64_t materialIdCount;
  uint8_t reserved2[1664];
};
static_assert(offsetof(TarnSdkProxyData, requestFlags) == 8 &&
                  offsetof(TarnSdkProxyData, materialIds) == 80 &&
                  offsetof(TarnSdkProxyData, materialIdCount) == 88 &&
                  sizeof(TarnSdkProxyData) == 1760,
              "the SDK's proxy read record layout");
// Writes the plugins (GeomStaticMesh ids; transforms: twelve floats per plugin, matrix columns then
// offset, or null) into one proxy file; the second argument is reserved (0). 0 when written.
using Tarn_TarnRenderer_createProxyFile_fn = int(TarnSdkRenderer*, int reserved, size_t count,
                                                 const int64_t* ids, const float* transforms,
                                                 const TarnSdkProxyCreateParams* params);
// The preview mesh of a GeomMeshFile plugin's file: vertices (three floats each, F) and triangles
// (three 32-bit indices each, F) with their counts; the last argument is reserved (0). Non-zero on
// success; on failure both buffers are null.
using Tarn_TarnRenderer_readProxyPreview_fn = int(TarnSdkRenderer*, int reserved, int64_t id,
                                                  float** vertices, int32_t** triangles,
                                                  int64_t* vertexCount, int64_t* triangleCount,
                                                  int flags);
// The two steps of a full read of a GeomMeshFile plugin's file: prepare fills the record's counts
// and hands out a read state; finalize fills the caller's buffers and ends the state (also when it
// fails). Non-zero on success; a failed prepare hands out no state.
using Tarn_TarnRenderer_readProxyFullPrepare_fn = int(TarnSdkRenderer*, int64_t id,
                                                      TarnSdkProxyData* record, void** state);
using Tarn_TarnRenderer_readProxyFullFinalize_fn = int(TarnSdkRenderer*, TarnSdkProxyData* record,
                                                       void* state);

// Type code of a definition, -1 for none; element count, -1 for a single value.
using Tarn_PluginUtils_getPropertyType_fn = int(const TarnSdkPropertyDefinition*);
using Tarn_PluginUtils_getPropertyElementsCount_fn = int(const TarnSdkPropertyDefinition*);

// The picture as PNG bytes into *buffer (F); the result is the byte count (0 on failure). The two
// flags are reserved (0).
using TarnImage_compressToPng_fn = size_t(const TarnSdkImage* image, int flags, void** buffer,
                                          int reserved);

// The picture as a PNG file at the path (replaced when it exists); with keepAlpha 0 the file has
// red, green and blue only, else also the alpha channel. The last argument is reserved (0).
// Non-zero when the file was written.
using TarnImage_compressToPngFile_fn = int(const TarnSdkImage* image, int keepAlpha,
                                           const char* path, int reserved);
// The width and height of the picture into the outputs that are not null; non-zero for a picture.
using TarnImage_getSize_fn = int(const TarnSdkImage* image, int* width, int* height);
// The picture's pixels, four float32 a pixel (red, green, blue, alpha), row after row, writable in
// place; the pixel count into *pixelCount when that is not null. Null without a picture.
using TarnImage_getPixelDataPointerAndPixelCount_fn = float*(TarnSdkImage* image,
                                                             int64_t* pixelCount);

using getVectorElement_fn = const char*(const TarnSdkStringVector*, size_t index);  // kept
using getVectorSize_fn = size_t(const TarnSdkStringVector*);
using releaseVector_fn = void(TarnSdkStringVector*);
using C_memory_free_fn = void(void*);
using C_memory_alloc_fn = void*(size_t byteCount);

// The typed entries of the stand-in SDK library: each checks its handle and forwards to the
// renderer. Null handles and null required texts answer failure.
#include "AddressedValue.h"
#include "CallLog.h"
#include "ClassSchema.h"
#include "SdkExports.h"
#include "SdkImage.h"
#include "SdkMemory.h"
#include "SdkRenderer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

using namespace tarnsdk;

namespace {

std::atomic<uint64_t> g_calls{0};
std::atomic<int> g_frameBuffer{0};
std::atomic<bool> g_failCreate{false};
std::atomic<int64_t> g_failCode{0};
// Zero means that no type is refused, so type 0 itself cannot be refused through this setting.
std::atomic<int> g_refusedElementType{0};
std::atomic<int> g_created{0};
// Constant-initialised, so the load-time constructor below may write it.
char g_folderAtLoad[4096];

// Notes the current folder when the library is loaded.
__attribute__((constructor)) void noteFolderAtLoad() {
  // getcwd also fails when the path and its terminator do not fit in the 4096 bytes. The buffer
  // contents are then not to be relied on, so it is cut to an empty text.
  if (!::getcwd(g_folderAtLoad, sizeof g_folderAtLoad)) g_folderAtLoad[0] = 0;
}

struct StringVectorData {
  std::vector<std::string> items;
};

}  // namespace

// Completes, at global scope, the type that the vector entries hand out by pointer. Objects come
// from new in getClassPropertyNames, so they must go back through releaseVector and not
// C_memory_free.
struct TarnSdkStringVector : StringVectorData {};

namespace tarnsdk {
// Relaxed order is enough because the count guards no other data; the increment is still atomic,
// so none is lost when threads call at once. The test hooks do not count themselves.
void countCall() { g_calls.fetch_add(1, std::memory_order_relaxed); }
}  // namespace tarnsdk

#define COUNT_CALL() countCall()

// ---- Tarn_ ----

// The stand-in's versions: SDK 3.4.2 and renderer 5.10.7 (major << 16 | minor << 8 | patch).
uint32_t Tarn_getSDKVersion() {
  COUNT_CALL();
  // Works out as 0x030402: 3 from bit 16 up, 4 in bits 8 to 15, 2 in the low byte. A minor or
  // patch number above 255 would spill into the field above it.
  return (3u << 16) | (4u << 8) | 2u;
}

uint32_t Tarn_getTarnVersion() {
  COUNT_CALL();
  return (5u << 16) | (10u << 8) | 7u;
}

const char* Tarn_getTarnVersionDetails() {
  COUNT_CALL();
  return "Tarn renderer 5.10.07 (stand-in SDK 3.04.02)";
}

const char* Tarn_getErrorTextStringFromErrorCode(int64_t code) {
  COUNT_CALL();
  // Code 3 is the one create reports for null options. Code 0, which create reports on success,
  // has no case and gets the default text.
  switch (code) {
    case 1:
      return "The renderer licence could not be obtained.";
    case 2:
      return "Not enough memory to create the renderer.";
    case 3:
      return "The renderer options are not valid.";
    default:
      return "Unknown renderer error.";
  }
}

void Tarn_enableFrameBuffer(int enable) {
  COUNT_CALL();
  g_frameBuffer.store(enable);
}

int Tarn_getPropertyByteArrayByID(TarnSdkRenderer* r, int64_t id, const char* property,
                                  uint32_t** buffer, size_t* wordCount) {
  COUNT_CALL();
  // Both outputs are cleared before any check, so a failure leaves a null buffer and a count of 0.
  // buffer is required, while wordCount may be null.
  if (buffer) *buffer = nullptr;
  if (wordCount) *wordCount = 0;
  if (!r || !property || !buffer) return -1;
  std::vector<uint32_t> words;
  if (!r->getWords(id, property, words)) return -1;
  // The caller gets a block of its own and frees it with C_memory_free. The size here is in bytes
  // but wordCount is in words: 3 words take 12 bytes and report 3.
  auto* out = static_cast<uint32_t*>(allocate(words.size() * sizeof(uint32_t)));
  if (!out) return -1;
  std::memcpy(out, words.data(), words.size() * sizeof(uint32_t));
  *buffer = out;
  if (wordCount) *wordCount = words.size();
  return 0;
}

int Tarn_newRenderElementPlugin(TarnSdkRenderer* r, int type, const char* text1, const char* text2,
                                int64_t* id) {
  COUNT_CALL();
  if (id) *id = -1;
  if (!r) return -1;
  // Read once, so that both tests below see the same value even if the hook changes it meanwhile.
  // A refused type returns 5 with the id already at -1, before the renderer is touched.
  int refused = g_refusedElementType.load();
  if (refused != 0 && refused == type) return 5;
  return r->newRenderElement(type, text1, text2, id);
}

int64_t* Tarn_getRenderElementPluginsList(TarnSdkRenderer* r, int type, size_t* count) {
  COUNT_CALL();
  if (count) *count = 0;
  if (!r) return nullptr;
  return allocateIds(r->renderElementsOf(type), count);
}

int Tarn_getRenderElementInfo(TarnSdkRenderer* r, int64_t id, TarnSdkRenderElementInfo* info) {
  COUNT_CALL();
  if (!r || !info) return 0;
  return r->renderElementInfo(id, *info) ? 1 : 0;
}

// ---- Tarn_TarnRenderer_ ----

TarnSdkRenderer* Tarn_TarnRenderer_create(const TarnSdkRendererOptions* options,
                                          int64_t* errorCode) {
  COUNT_CALL();
  if (errorCode) *errorCode = 0;
  if (!options) {
    if (errorCode) *errorCode = 3;
    return nullptr;
  }
  // Comes after the options check, so null options report 3 even while creation is set to fail.
  // Refused calls return before g_created grows.
  if (g_failCreate.load()) {
    if (errorCode) *errorCode = g_failCode.load();
    return nullptr;
  }
  g_created.fetch_add(1);
  auto* renderer = new TarnSdkRenderer();
  // The creation options are the renderer's options until setRenderOptions changes them.
  renderer->control.options = *options;
  // The struct copy above brought in the host's own text pointers. They are nulled so that the
  // stored options do not point into memory the host may free; the texts are read from the
  // caller's options instead, a null one becoming an empty text.
  renderer->control.options.firstTextPointer = nullptr;
  renderer->control.options.secondTextPointer = nullptr;
  renderer->control.firstText = options->firstTextPointer ? options->firstTextPointer : "";
  renderer->control.secondText = options->secondTextPointer ? options->secondTextPointer : "";
  renderer->control.renderMode = options->thirdNumber;
  return renderer;
}

void Tarn_TarnRenderer_release(TarnSdkRenderer* r) {
  COUNT_CALL();
  if (r) r->release();
}

int Tarn_TarnRenderer_reset(TarnSdkRenderer* r, int flags) {
  COUNT_CALL();
  // Logged before the handle check, so a call with a null renderer is recorded too. flags reaches
  // only the log; the reset itself takes no argument.
  logCall("reset", CallArgs().integer(flags));
  if (!r) return -1;
  r->reset();
  return 0;
}

int Tarn_TarnRenderer_getState(TarnSdkRenderer* r) {
  COUNT_CALL();
  return r ? r->state() : -1;
}

int Tarn_TarnRenderer_clientAddHosts(TarnSdkRenderer* r, const char* hosts) {
  COUNT_CALL();
  if (!r || !hosts) return -1;
  r->addHosts(hosts);
  return 0;
}

int Tarn_TarnRenderer_clientRemoveHosts(TarnSdkRenderer* r, const char* hosts) {
  COUNT_CALL();
  if (!r || !hosts) return -1;
  r->removeHosts(hosts);
  return 0;
}

char* Tarn_TarnRenderer_clientGetAllHosts(TarnSdkRenderer* r) {
  COUNT_CALL();
  return r ? allocateText(r->hosts()) : nullptr;
}

int Tarn_TarnRenderer_load(TarnSdkRenderer* r, const char* path, int autoCommit) {
  COUNT_CALL();
  logCall("load", CallArgs().text(path).integer(autoCommit));
  if (!r || !path) return -1;
  return r->load(path, autoCommit);
}

const char* Tarn_TarnRenderer_getLastParserErrorText(TarnSdkRenderer* r) {
  COUNT_CALL();
  if (!r) return nullptr;
  // The caller gets a plain pointer and frees nothing, so the text needs an owner that outlives
  // the call. One string per thread keeps threads from overwriting each other; the pointer holds
  // until the same thread calls this entry again, for whichever renderer, or ends.
  thread_local std::string text;
  text = r->lastLoadError();
  return text.c_str();
}

int Tarn_TarnRenderer_startSync(TarnSdkRenderer* r) {
  COUNT_CALL();
  return r ? r->startRender() : -1;
}

int Tarn_TarnRenderer_stop(TarnSdkRenderer* r) {
  COUNT_CALL();
  logCall("stop");
  return r ? r->stopRender() : -1;
}

int Tarn_TarnRenderer_setPropertyValueByID(TarnSdkRenderer* r, int64_t id, const char* property,
                                           const char* text, int autoCommit) {
  COUNT_CALL();
  if (!r || !property || !text) return -1;
  // The change runs first because the log line carries its result. Calls refused above for a null
  // argument are not logged, unlike those of load and reset.
  const int result = r->setText(id, property, text, autoCommit);
  logCall("setPropertyValueByID",
          CallArgs().text(r->pluginName(id)).text(property).text(text).integer(result));
  return result;
}

char* Tarn_TarnRenderer_getPropertyValueByID(TarnSdkRenderer* r, int64_t id, const char* property) {
  COUNT_CALL();
  if (!r || !property) return nullptr;
  std::string text;
  if (!r->getText(id, property, text)) return nullptr;
  return allocateText(text);
}

int64_t* Tarn_TarnRenderer_getPluginIDsOfType(TarnSdkRenderer* r, const char* className,
                                              size_t* count) {
  COUNT_CALL();
  if (count) *count = 0;
  if (!r) return nullptr;
  return allocateIds(r->idsOfClass(className), count);
}

TarnSdkStringVector* Tarn_TarnRenderer_getClassPropertyNames(TarnSdkRenderer* r,
                                                             const char* className) {
  COUNT_CALL();
  if (!r || !className) return nullptr;
  const SchemaClass* cls = findClass(className);
  if (!cls) return nullptr;
  auto* v = new TarnSdkStringVector();
  // A copy of the schema's list, so the caller's vector can be released without touching the
  // schema. The renderer is only tested for null; the names depend on the class alone.
  v->items = cls->propertyOrder;
  return v;
}

int Tarn_TarnRenderer_pluginExistsByID(TarnSdkRenderer* r, int64_t id) {
  COUNT_CALL();
  return r && r->exists(id) ? 1 : 0;
}

int64_t Tarn_TarnRenderer_getPluginID(TarnSdkRenderer* r, const char* name) {
  COUNT_CALL();
  if (!r || !name) return -1;
  return r->pluginId(name);
}

const char* Tarn_TarnRenderer_getPluginName(TarnSdkRenderer* r, int64_t id) {
  COUNT_CALL();
  return r ? r->pluginName(id) : nullptr;
}

const char* Tarn_TarnRenderer_getPluginTypeByID(TarnSdkRenderer* r, int64_t id) {
  COUNT_CALL();
  return r ? r->className(id) : nullptr;
}

TarnSdkImage* Tarn_TarnRenderer_getImage(TarnSdkRenderer* r) {
  COUNT_CALL();
  return r ? r->makeImage() : nullptr;
}

const TarnSdkPropertyDefinition* Tarn_TarnRenderer_getPropertyDefinitionFromClass(
    TarnSdkRenderer* r, const char* className, const char* property) {
  COUNT_CALL();
  if (!r || !className || !property) return nullptr;
  return findProperty(findClass(className), property);
}

int Tarn_TarnRenderer_newPlugin(TarnSdkRenderer* r, const char* name, const char* className, int,
                                int64_t* id) {
  COUNT_CALL();
  if (id) *id = -1;
  if (!r) return -1;
  const int result = r->newPlugin(name, className, id);
  logCall("newPlugin", CallArgs().text(name).text(className).integer(result));
  return result;
}

int Tarn_TarnRenderer_deletePluginByID(TarnSdkRenderer* r, int64_t id, int) {
  COUNT_CALL();
  return r ? r->deletePlugin(id) : -1;
}

// Defines one setter entry. Casting to void (*)() lets setCallback take all the signatures, but
// the pointer must be cast back to its own type before it is called, and event is what tells which
// type that is. A null fn also drops user, so no host pointer stays behind with a cleared
// callback.
#define CALLBACK_SETTER(entry, type, event)                                              \
  void entry(TarnSdkRenderer* r, type fn, void* user) {                                  \
    COUNT_CALL();                                                                        \
    if (r) r->setCallback(event, reinterpret_cast<void (*)()>(fn), fn ? user : nullptr); \
  }

// Entry, type and event must agree on every line. A wrong type clashes with the declaration in
// SdkExports.h, but a wrong event would still compile, as the cast hides the signature, and the
// callback would be registered for another event.
CALLBACK_SETTER(Tarn_TarnRenderer_setBucketInitCallback, TarnSdkBucketCallback, kBucketInit)
CALLBACK_SETTER(Tarn_TarnRenderer_setBucketReadyCallback, TarnSdkBucketReadyCallback, kBucketReady)
CALLBACK_SETTER(Tarn_TarnRenderer_setBucketFailedCallback, TarnSdkBucketCallback, kBucketFailed)
CALLBACK_SETTER(Tarn_TarnRenderer_setRenderStartCallback, TarnSdkPlainCallback, kRenderStart)
CALLBACK_SETTER(Tarn_TarnRenderer_setImageUpdatedCallback, TarnSdkImageUpdatedCallback,
                kImageUpdated)
CALLBACK_SETTER(Tarn_TarnRenderer_setImageReadyCallback, TarnSdkPlainCallback, kImageReady)
CALLBACK_SETTER(Tarn_TarnRenderer_setDumpMessageCallback, TarnSdkDumpMessageCallback, kDumpMessage)
CALLBACK_SETTER(Tarn_TarnRenderer_setRendererCloseCallback, TarnSdkPlainCallback, kRendererClose)
CALLBACK_SETTER(Tarn_TarnRenderer_setSequenceStartCallback, TarnSdkPlainCallback, kSequenceStart)
CALLBACK_SETTER(Tarn_TarnRenderer_setSequenceDoneCallback, TarnSdkPlainCallback, kSequenceDone)
CALLBACK_SETTER(Tarn_TarnRenderer_setProgressCallback, TarnSdkProgressCallback, kProgress)
CALLBACK_SETTER(Tarn_TarnRenderer_setRenderViewChangedCallback, TarnSdkRenderViewChangedCallback,
                kRenderViewChanged)
CALLBACK_SETTER(Tarn_TarnRenderer_setRenderLastCallback, TarnSdkRenderLastCallback, kRenderLast)
CALLBACK_SETTER(Tarn_TarnRenderer_setTFBClosedCallback, TarnSdkPlainCallback, kTfbClosed)

int Tarn_TarnRenderer_commit(TarnSdkRenderer* r, int flags) {
  COUNT_CALL();
  logCall("commit", CallArgs().integer(flags));
  return r ? r->commit() : -1;
}

int Tarn_TarnRenderer_setPropertyBytesValueByID(TarnSdkRenderer* r, int64_t id,
                                                const char* property, const TarnSdkWords* words,
                                                int autoCommit) {
  COUNT_CALL();
  // Null data is accepted only together with a count of 0.
  if (!r || !property || !words || (!words->data && words->count)) return -1;
  size_t pos = 0;
  SdkValue value;
  // Stays 3 when the words cannot be decoded, in which case setValue is not called.
  int result = 3;
  // The addressed form is tested first and settles the path: if its words then fail to read, there
  // is no second try with decodeWords.
  if (isAddressedKind(words->data, words->count)) {
    if (readAddressedValue(words->data, words->count, value))
      result = r->setValue(id, property, std::move(value), autoCommit);
  } else if (decodeWords(words->data, words->count, pos, value) && pos == words->count) {
    // Reached only when decodeWords used up all the words. With a count of 6 and pos ending at 4,
    // two words are left over and the result stays 3.
    result = r->setValue(id, property, std::move(value), autoCommit);
  }
  logCall("setPropertyBytesValueByID",
          CallArgs().text(r->pluginName(id)).text(property).integer(result));
  return result;
}

int Tarn_TarnRenderer_setPropertyBytesValueRawByID(TarnSdkRenderer* r, int64_t id,
                                                   const char* property, const void* bytes,
                                                   size_t byteCount, int autoCommit) {
  COUNT_CALL();
  if (!r || !property) return -1;
  return r->setRaw(id, property, bytes, byteCount, autoCommit);
}

// ---- Tarn_PluginUtils_ ----

int Tarn_PluginUtils_getPropertyType(const TarnSdkPropertyDefinition* def) {
  COUNT_CALL();
  return def ? def->type : -1;
}

int Tarn_PluginUtils_getPropertyElementsCount(const TarnSdkPropertyDefinition* def) {
  COUNT_CALL();
  return def ? def->elements : -1;
}

// ---- TarnImage_ ----

size_t TarnImage_compressToPng(const TarnSdkImage* image, int, void** buffer, int) {
  COUNT_CALL();
  // Both unnamed int parameters are ignored. No channel choice is passed, so the default applies
  // and the PNG has alpha.
  return compressPng(image, buffer);
}

// ---- without prefix ----

const char* getVectorElement(const TarnSdkStringVector* v, size_t index) {
  COUNT_CALL();
  if (!v || index >= v->items.size()) return nullptr;
  // Points into the vector's own string, so it is valid until releaseVector and must not be freed
  // by itself.
  return v->items[index].c_str();
}

size_t getVectorSize(const TarnSdkStringVector* v) {
  COUNT_CALL();
  return v ? v->items.size() : 0;
}

void releaseVector(TarnSdkStringVector* v) {
  COUNT_CALL();
  delete v;
}

void C_memory_free(void* block) {
  COUNT_CALL();
  tarnsdk::release(block);
}

#ifndef TARN_SDK_WITHOUT_ALLOC_EXPORT
// Dropped from the build when TARN_SDK_WITHOUT_ALLOC_EXPORT is defined; C_memory_free stays either
// way.
void* C_memory_alloc(size_t byteCount) {
  COUNT_CALL();
  return allocate(byteCount);
}
#endif

// ---- test hooks ----

char* TarnSdkTest_dumpPlugins(TarnSdkRenderer* r) {
  return r ? allocateText(r->dumpJson()) : nullptr;
}

uint64_t TarnSdkTest_commitCount(TarnSdkRenderer* r) { return r ? r->commitCount() : 0; }

int TarnSdkTest_liveRenderers() { return liveRenderers(); }

long TarnSdkTest_liveAllocations() { return liveAllocations(); }

uint64_t TarnSdkTest_callCount() { return g_calls.load(); }

void TarnSdkTest_failCreate(int enabled, int64_t code) {
  // The code is stored before the flag. create reads them in the opposite order, so once it sees
  // the flag set here it does not pick up the code of an earlier call.
  g_failCode.store(code);
  g_failCreate.store(enabled != 0);
}

void TarnSdkTest_refuseRenderElementType(int type) { g_refusedElementType.store(type); }

int TarnSdkTest_frameBufferEnabled() { return g_frameBuffer.load(); }

int TarnSdkTest_createdRenderers() { return g_created.load(); }

// Gives the folder from load time even if the process has changed folder since.
char* TarnSdkTest_folderAtLoad() { return allocateText(g_folderAtLoad); }

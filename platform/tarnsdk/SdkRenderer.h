// One renderer of the stand-in SDK: a plugin store (64-bit ids from 1; name, class, typed
// properties) checked against the class schema, changes that wait for a commit when auto-commit
// is off, render hosts, render elements, and a render thread that raises the callbacks.
//
// Threads: the host calls in from any thread, and the render thread reads the store and the
// callbacks. One mutex guards all state; callbacks are called without it, so a callback may call
// back into the renderer. A renderer must not be released from inside its own callbacks other
// than the last ones of a render (the release then finishes when the render thread ends).
#pragma once

#include "ClassSchema.h"
#include "RenderScript.h"
#include "SdkImage.h"
#include "SdkValue.h"
#include "TarnSdkTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tarnsdk {

// The events of the callback setters.
enum Event {
  kRenderStart,
  kImageReady,
  kRendererClose,
  kSequenceStart,
  kSequenceDone,
  kBucketInit,
  kImageUpdated,
  kDumpMessage,
  kBucketReady,
  kBucketFailed,
  kRenderViewChanged,
  kProgress,
  kTfbClosed,
  kRenderLast,
  kEventCount
};

// State codes of getState.
constexpr int kStateIdle = 0;
constexpr int kStateFinished = 1;
constexpr int kStateRendering = 5;

// What the render-control entries read and write: the render mode and options, the frame buffer
// (shown, its state block, the image size and regions), animation, the outcome of the last render.
// Guarded by its own lock; the render thread writes the outcome.
struct ControlState {
  std::mutex lock;
  int renderMode = 0;
  TarnSdkRendererOptions options{};  // the pointers are not kept
  std::string firstText;
  std::string secondText;
  bool frameBufferShown = false;
  // The size of the pictures (setImageSizeEx; the stand-in's small default until then).
  int width = kImageWidth;
  int height = kImageHeight;
  bool hasRenderRegion = false;
  TarnSdkRenderRegion renderRegion{};
  bool hasCropRegion = false;
  TarnSdkCropRegion cropRegion{};
  bool aborted = false;
  bool sequenceDone = false;
  bool animate = false;
  double time = 0;
  std::vector<TarnSdkSequenceFrame> frames;
  // The frame buffer's state block last given back (setTfbState); empty before any.
  std::vector<unsigned char> tfbState;
};

// The class of render-element plugins.
constexpr const char* kRenderElementClass = "RenderChannel";

struct PluginEntry {
  int64_t id = 0;
  std::string name;
  const SchemaClass* cls = nullptr;
  std::map<std::string, SdkValue> props;
  int elementType = 0;  // a render element's type, 0 for other plugins
};

}  // namespace tarnsdk

struct TarnSdkRenderer {
 public:
  TarnSdkRenderer();
  ~TarnSdkRenderer();

  // Plugins.
  int newPlugin(const char* name, const char* className, int64_t* id);
  int deletePlugin(int64_t id);
  int64_t pluginId(const std::string& name);
  bool exists(int64_t id);
  const char* pluginName(int64_t id);  // stable while the plugin lives
  const char* className(int64_t id);   // stable for the process
  std::vector<int64_t> idsOfClass(const char* className);

  // Properties. Writes return 0 when accepted; with autoCommit 0 they wait for commit().
  int setValue(int64_t id, const std::string& property, tarnsdk::SdkValue value, int autoCommit);
  int setText(int64_t id, const std::string& property, const std::string& text, int autoCommit);
  int setRaw(int64_t id, const std::string& property, const void* bytes, size_t byteCount,
             int autoCommit);
  bool getWords(int64_t id, const std::string& property, std::vector<uint32_t>& out);
  bool getText(int64_t id, const std::string& property, std::string& out);
  int commit();
  uint64_t commitCount();

  // Scene: empties it, or reads a scene file (see SceneFile.h) into it. A file that is not read
  // gives -1 and leaves why in lastLoadError ("" after a load that read its file).
  void reset();
  int load(const std::string& path, int autoCommit);
  std::string lastLoadError();

  // Distributed-rendering hosts: texts of addresses separated by ';', kept in the order added.
  void addHosts(const std::string& text);
  void removeHosts(const std::string& text);
  std::string hosts();

  // Render elements.
  int newRenderElement(int type, const char* text1, const char* text2, int64_t* id);
  std::vector<int64_t> renderElementsOf(int type);
  bool renderElementInfo(int64_t id, TarnSdkRenderElementInfo& info);

  // Callbacks and rendering.
  void setCallback(tarnsdk::Event event, void (*fn)(), void* user);
  // Starts a render; with sequence set, a sequence render (sequence start before, sequence done
  // after the image is ready).
  int startRender(bool sequence = false);
  int stopRender();
  int state();
  // The current picture, of the size last set (allocated with the library's allocator).
  TarnSdkImage* makeImage();
  // Stops rendering, raises renderer-close and frees the renderer.
  void release();

  // The plugins as JSON, one plugin a line in name order.
  std::string dumpJson();

  tarnsdk::ControlState control;

 private:
  struct Pending {
    int64_t id;
    std::string property;
    tarnsdk::SdkValue value;
  };
  struct Callback {
    void (*fn)() = nullptr;
    void* user = nullptr;
  };

  tarnsdk::PluginEntry* findLocked(int64_t id);
  tarnsdk::NameResolver resolverLocked();
  const TarnSdkPropertyDefinition* definitionLocked(int64_t id, const std::string& property);
  int64_t addPluginLocked(const std::string& name, const tarnsdk::SchemaClass* cls);
  // True when the tests made the stand-in refuse writes of the property on the plugin's class.
  bool refusedLocked(int64_t id, const std::string& property);
  int storeLocked(int64_t id, const std::string& property, tarnsdk::SdkValue value, int autoCommit);
  Callback callback(tarnsdk::Event event);
  void renderLoop(bool sequence);
  // The steps of a render script; false when the render stopped meanwhile.
  bool runScript(const std::vector<tarnsdk::RenderStep>& steps);
  void defaultPasses();
  void joinWorker();

  std::mutex mutex_;
  std::map<int64_t, std::unique_ptr<tarnsdk::PluginEntry>> plugins_;
  std::unordered_map<std::string, int64_t> byName_;
  int64_t nextId_ = 1;
  std::vector<Pending> pending_;
  uint64_t commits_ = 0;
  std::vector<std::string> hosts_;
  std::string lastLoadError_;
  Callback callbacks_[tarnsdk::kEventCount];
  int state_ = tarnsdk::kStateIdle;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  bool releaseWhenDone_ = false;
};

namespace tarnsdk {

// Renderers alive in the process.
int liveRenderers();

}  // namespace tarnsdk

// One renderer of the SDK as both deliverables drive it. The object crosses between them
// (tarncefapi hands its preview renderers to the extension module), so its fields and their order
// are fixed: the fourteen callback records, the SDK handle, the creation error code, the flag byte.
//
// Threads: the object is used by the thread that owns it; the SDK calls the trampolines on its
// renderer threads with the object as the user pointer, and they call the record's handler there.
// Attach handlers before rendering starts; the setter call hands the record over to the SDK's
// threads.
//
// Ownership: the owner calls release() once and deletes the object afterwards; the destructor does
// not touch the SDK.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <cstdint>
#include <string>

struct TarnRendererOptions;

namespace Tarn {

// One renderer event's handler: an object (null for a plain function), the handler and the user
// data given at attachment. The handler's real type is the event's (see TarnRenderer).
struct CallbackRecord {
  void* object = nullptr;
  void (*handler)() = nullptr;
  void* userData = nullptr;
};

class TarnRenderer {
 public:
  // Record index of each event.
  enum Event {
    RenderStart = 0,
    ImageReady = 1,
    RendererClose = 2,
    SequenceStart = 3,
    SequenceDone = 4,
    BucketInit = 5,
    ImageUpdated = 6,
    DumpMessage = 7,
    BucketReady = 8,
    BucketFailed = 9,
    RenderViewChanged = 10,
    Progress = 11,
    FrameBufferClosed = 12,
    RenderLast = 13,
    EventCount = 14
  };

  // Handlers of image ready: (renderer, user data), or with an object (object, renderer, user
  // data).
  using ImageReadyHandler = void (*)(TarnRenderer* renderer, void* userData);
  using ObjectImageReadyHandler = void (*)(void* object, TarnRenderer* renderer, void* userData);
  // Handlers of image updated; the image belongs to the SDK.
  using ImageUpdatedHandler = void (*)(TarnRenderer* renderer, TarnSdkImage* image, void* userData);
  using ObjectImageUpdatedHandler = void (*)(void* object, TarnRenderer* renderer,
                                             TarnSdkImage* image, void* userData);

  // Handlers of the events without arguments (render start, image ready, renderer close, sequence
  // start, sequence done), of dump message, progress and render last; each form with an object
  // takes the object first. The flag of render last is 0 or 1.
  using PlainHandler = void (*)(TarnRenderer* renderer, void* userData);
  using ObjectPlainHandler = void (*)(void* object, TarnRenderer* renderer, void* userData);
  using DumpMessageHandler = void (*)(TarnRenderer* renderer, const char* message, int level,
                                      void* userData);
  using ObjectDumpMessageHandler = void (*)(void* object, TarnRenderer* renderer,
                                            const char* message, int level, void* userData);
  using ProgressHandler = void (*)(TarnRenderer* renderer, const char* message, int progress,
                                   int total, void* userData);
  using ObjectProgressHandler = void (*)(void* object, TarnRenderer* renderer, const char* message,
                                         int progress, int total, void* userData);
  using RenderLastHandler = void (*)(TarnRenderer* renderer, int isRendering, void* userData);
  using ObjectRenderLastHandler = void (*)(void* object, TarnRenderer* renderer, int isRendering,
                                           void* userData);

  // An object without an SDK renderer: records clear, error code 0, auto-commit on.
  TarnRenderer();
  // The same, then the options' pointers are aimed at their own texts and create() runs. Throws
  // Tarn::InstantiationErr.
  explicit TarnRenderer(TarnRendererOptions& options);

  TarnRenderer(const TarnRenderer&) = delete;
  TarnRenderer& operator=(const TarnRenderer&) = delete;

  // Asks the SDK for a renderer. Without one: Tarn::InstantiationErr "Instantiation error." for
  // error code 0, else carrying the SDK's text for the code; the object stays without a handle.
  void create(TarnRendererOptions& options);

  // With a handle: detaches the handlers of twelve events (bucket init, bucket ready, bucket
  // failed, render start, image updated, image ready, dump message, sequence start, sequence done,
  // progress, render view changed, render last) and releases the SDK renderer. Renderer close and
  // frame-buffer closed stay attached. Without a handle nothing is called. The handle field keeps
  // its value.
  void release();

  // The distributed-rendering hosts the SDK renderer knows ("" when it gives none).
  std::string getAllHosts();

  // Attach (or, with a null handler, detach) the image-ready and image-updated handlers.
  void setImageReadyHandler(ImageReadyHandler handler, void* userData);
  void setImageReadyHandler(void* object, ObjectImageReadyHandler handler, void* userData);
  void setImageUpdatedHandler(ImageUpdatedHandler handler, void* userData);
  void setImageUpdatedHandler(void* object, ObjectImageUpdatedHandler handler, void* userData);

  // Fills the event's record (object, handler of the event's type cast to void (*)(), user data)
  // and hands the event's trampoline with this object as the user pointer to its SDK setter; a
  // null handler detaches it (the setter gets null). The events: render start, image ready,
  // renderer close, sequence start, sequence done, image updated, dump message, progress and render
  // last; false, nothing changed, for the others. Without an SDK renderer only the record changes.
  bool setEventHandler(Event event, void* object, void (*handler)(), void* userData);

  // The render region (left, top, width, height) as the SDK reports it into a zeroed record; the
  // values are copied out whatever the result; true when the SDK reported one.
  bool getRenderRegion(int32_t& left, int32_t& top, int32_t& width, int32_t& height);
  // The crop region (source width and height, then left, top, width, height), in the same way.
  bool getCropRegion(int32_t& sourceWidth, int32_t& sourceHeight, float& left, float& top,
                     float& width, float& height);
  // The SDK's current options: numbers and flags copied, the two texts copied (null: empty), the
  // copy's pointers null; the SDK's record freed. Without a record: every field 0 and no texts.
  TarnRendererOptions getRenderOptions();
  // The distributed-rendering hosts that take part in rendering ("" when the SDK gives none).
  std::string getActiveHosts();

  CallbackRecord& record(Event event) { return records_[event]; }
  const CallbackRecord& record(Event event) const { return records_[event]; }

  TarnSdkRenderer* handle() const { return handle_; }
  int64_t errorCode() const { return errorCode_; }

  // Bit 0 of the flag byte; every write, plugin creation or deletion and scene load passes it.
  bool autoCommit() const { return (flags_ & kAutoCommitBit) != 0; }
  void setAutoCommit(bool on);
  int autoCommitFlag() const { return flags_ & kAutoCommitBit; }

 private:
  static constexpr uint8_t kAutoCommitBit = 1;

  CallbackRecord records_[EventCount];
  TarnSdkRenderer* handle_ = nullptr;
  int64_t errorCode_ = 0;
  uint8_t flags_ = kAutoCommitBit;
};

}  // namespace Tarn

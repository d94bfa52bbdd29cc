/*
 * Creates and releases an SDK renderer, routes its events to attached handlers, and reads its
 * regions, options and host lists. For an event the SDK gets a trampoline and this object as the
 * user pointer; the trampoline finds the event's record, casts the handler back to its real type
 * and calls it. The object must therefore stay alive at the same address while a trampoline is
 * attached. Queries copy what the SDK returns and free what it allocated; without a handle they
 * give empty or zero results.
 */
#include "rendersdk/TarnRenderer.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

namespace Tarn {

namespace {

// The SDK's user pointer is the renderer object; the record says whom to call.
void imageReadyTrampoline(void* user) {
  // The cast is valid only because the setters pass this object itself as the user pointer.
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::ImageReady);
  if (!r.handler) return;
  // The object pointer alone decides which signature is used, so a handler of the object form has
  // to be attached with a non-null object.
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectImageReadyHandler>(r.handler)(r.object, renderer,
                                                                       r.userData);
  } else {
    reinterpret_cast<TarnRenderer::ImageReadyHandler>(r.handler)(renderer, r.userData);
  }
}

// The first two arguments are not passed on; handlers get the renderer, the image and their user
// data.
void imageUpdatedTrampoline(const void*, int, TarnSdkImage* image, void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::ImageUpdated);
  if (!r.handler) return;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectImageUpdatedHandler>(r.handler)(r.object, renderer, image,
                                                                         r.userData);
  } else {
    reinterpret_cast<TarnRenderer::ImageUpdatedHandler>(r.handler)(renderer, image, r.userData);
  }
}

// The trampolines of the other events: the record of the event names the handler.
template <TarnRenderer::Event E>
void plainTrampoline(void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  // The SDK passes no event number, only the user pointer, so the event is fixed at compile time
  // and each one gets its own instance of this function.
  const CallbackRecord& r = renderer->record(E);
  if (!r.handler) return;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectPlainHandler>(r.handler)(r.object, renderer, r.userData);
  } else {
    reinterpret_cast<TarnRenderer::PlainHandler>(r.handler)(renderer, r.userData);
  }
}

void dumpMessageTrampoline(const char* message, int level, void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::DumpMessage);
  if (!r.handler) return;
  if (r.object) {
    // The message pointer is passed through without a copy, so a handler that needs the text later
    // should copy it during the call.
    reinterpret_cast<TarnRenderer::ObjectDumpMessageHandler>(r.handler)(r.object, renderer, message,
                                                                        level, r.userData);
  } else {
    reinterpret_cast<TarnRenderer::DumpMessageHandler>(r.handler)(renderer, message, level,
                                                                  r.userData);
  }
}

void progressTrampoline(const char* message, int progress, int total, void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::Progress);
  if (!r.handler) return;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectProgressHandler>(r.handler)(r.object, renderer, message,
                                                                     progress, total, r.userData);
  } else {
    reinterpret_cast<TarnRenderer::ProgressHandler>(r.handler)(renderer, message, progress, total,
                                                               r.userData);
  }
}

void renderLastTrampoline(unsigned char isRendering, void* user) {
  auto* renderer = static_cast<TarnRenderer*>(user);
  const CallbackRecord& r = renderer->record(TarnRenderer::RenderLast);
  if (!r.handler) return;
  // Only bit 0 counts: 1 and 3 give 1, while 0 and 2 give 0.
  const int flag = isRendering & 1;
  if (r.object) {
    reinterpret_cast<TarnRenderer::ObjectRenderLastHandler>(r.handler)(r.object, renderer, flag,
                                                                       r.userData);
  } else {
    reinterpret_cast<TarnRenderer::RenderLastHandler>(r.handler)(renderer, flag, r.userData);
  }
}

}  // namespace

TarnRenderer::TarnRenderer() = default;

TarnRenderer::TarnRenderer(TarnRendererOptions& options) {
  // create() does not do this itself, so whoever calls create() directly has to aim the pointers
  // first.
  options.pointAtOwnTexts();
  create(options);
}

void TarnRenderer::create(TarnRendererOptions& options) {
  // The table entry is null until the library is bound; this turns a too early creation into an
  // exception instead of a call through a null pointer.
  if (!TarnSdkApi.Tarn_TarnRenderer_create) throw InstantiationErr("Instantiation error.");
  // The SDK writes its code straight into the member, so after a failed create() on a
  // default-constructed object errorCode() still tells the reason.
  handle_ = TarnSdkApi.Tarn_TarnRenderer_create(&options, &errorCode_);
  if (handle_) return;
  if (errorCode_ == 0) throw InstantiationErr("Instantiation error.");
  // The lookup entry may be missing too, and it may return null; both give an exception with an
  // empty message, which keeps it distinct from the fixed text for code 0.
  const char* text = TarnSdkApi.Tarn_getErrorTextStringFromErrorCode
                         ? TarnSdkApi.Tarn_getErrorTextStringFromErrorCode(errorCode_)
                         : nullptr;
  throw InstantiationErr(text ? text : "");
}

// The handle is not cleared, so the owner must call this once only and use no method that reaches
// the SDK afterwards; the handle check stops only objects that never got a renderer.
void TarnRenderer::release() {
  if (!handle_) return;
  TarnSdkRenderer* h = handle_;
  // Detaching comes before the release, so that these events no longer lead into this object while
  // the SDK tears the renderer down.
  TarnSdkApi.Tarn_TarnRenderer_setBucketInitCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setBucketReadyCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setBucketFailedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderStartCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setDumpMessageCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setSequenceStartCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setSequenceDoneCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setProgressCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderViewChangedCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_setRenderLastCallback(h, nullptr, nullptr);
  TarnSdkApi.Tarn_TarnRenderer_release(h);
}

std::string TarnRenderer::getAllHosts() {
  if (!handle_) return std::string();
  return takeSdkText(TarnSdkApi.Tarn_TarnRenderer_clientGetAllHosts(handle_));
}

void TarnRenderer::setImageReadyHandler(ImageReadyHandler handler, void* userData) {
  // The record is filled before the trampoline is handed over, because the SDK may call it from
  // another thread as soon as it is attached. The cast to void (*)() is only for storage; the
  // trampoline casts back to the original type before calling.
  records_[ImageReady] = CallbackRecord{nullptr, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(
        handle_, handler ? imageReadyTrampoline : nullptr, this);
}

void TarnRenderer::setImageReadyHandler(void* object, ObjectImageReadyHandler handler,
                                        void* userData) {
  // Shares its record with the plain form, so attaching either one replaces the other.
  records_[ImageReady] = CallbackRecord{object, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageReadyCallback(
        handle_, handler ? imageReadyTrampoline : nullptr, this);
}

// As for image ready, a null handler clears the record's handler and hands the SDK a null
// callback. Without an SDK renderer the record is kept but nothing is attached, and create() does
// not attach it later.
void TarnRenderer::setImageUpdatedHandler(ImageUpdatedHandler handler, void* userData) {
  records_[ImageUpdated] = CallbackRecord{nullptr, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(
        handle_, handler ? imageUpdatedTrampoline : nullptr, this);
}

void TarnRenderer::setImageUpdatedHandler(void* object, ObjectImageUpdatedHandler handler,
                                          void* userData) {
  records_[ImageUpdated] = CallbackRecord{object, reinterpret_cast<void (*)()>(handler), userData};
  if (handle_)
    TarnSdkApi.Tarn_TarnRenderer_setImageUpdatedCallback(
        handle_, handler ? imageUpdatedTrampoline : nullptr, this);
}

// The handler arrives with its type erased and nothing here can check it: it must have the event's
// object form when object is set and its plain form otherwise, or the trampoline calls it through
// the wrong type.
bool TarnRenderer::setEventHandler(Event event, void* object, void (*handler)(), void* userData) {
  TarnSdkRenderer* h = handle_;
  const bool on = handler != nullptr;
  // A generic lambda, since setters and trampolines differ in type between events. The record is
  // written only in here, so an event that reaches the default case leaves its record untouched.
  auto attach = [&](auto setter, auto trampoline) {
    records_[event] = CallbackRecord{object, handler, userData};
    // On detaching, both the callback and the user pointer are handed over as null.
    if (h) setter(h, on ? trampoline : nullptr, on ? this : nullptr);
    return true;
  };
  const TarnSdkApiTable& sdk = TarnSdkApi;
  switch (event) {
    case RenderStart:
      return attach(sdk.Tarn_TarnRenderer_setRenderStartCallback, &plainTrampoline<RenderStart>);
    // Uses the same record and trampoline as setImageReadyHandler, so the last of the two calls
    // wins.
    case ImageReady:
      return attach(sdk.Tarn_TarnRenderer_setImageReadyCallback, &imageReadyTrampoline);
    case RendererClose:
      return attach(sdk.Tarn_TarnRenderer_setRendererCloseCallback,
                    &plainTrampoline<RendererClose>);
    case SequenceStart:
      return attach(sdk.Tarn_TarnRenderer_setSequenceStartCallback,
                    &plainTrampoline<SequenceStart>);
    case SequenceDone:
      return attach(sdk.Tarn_TarnRenderer_setSequenceDoneCallback, &plainTrampoline<SequenceDone>);
    case ImageUpdated:
      return attach(sdk.Tarn_TarnRenderer_setImageUpdatedCallback, &imageUpdatedTrampoline);
    case DumpMessage:
      return attach(sdk.Tarn_TarnRenderer_setDumpMessageCallback, &dumpMessageTrampoline);
    case Progress:
      return attach(sdk.Tarn_TarnRenderer_setProgressCallback, &progressTrampoline);
    case RenderLast:
      return attach(sdk.Tarn_TarnRenderer_setRenderLastCallback, &renderLastTrampoline);
    default:
      return false;
  }
}

bool TarnRenderer::getRenderRegion(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  // Zeroed first, so without a handle the caller gets four zeros and false rather than leftover
  // values.
  TarnSdkRenderRegion region{};
  const int result = handle_ ? TarnSdkApi.Tarn_TarnRenderer_getRenderRegion(handle_, &region) : 0;
  left = region.left;
  top = region.top;
  width = region.width;
  height = region.height;
  return result != 0;
}

bool TarnRenderer::getCropRegion(int32_t& sourceWidth, int32_t& sourceHeight, float& left,
                                 float& top, float& width, float& height) {
  // Zeroed for the same reason; the source size is in integers, while the region itself is in
  // floats.
  TarnSdkCropRegion region{};
  const int result = handle_ ? TarnSdkApi.Tarn_TarnRenderer_getCropRegion(handle_, &region) : 0;
  sourceWidth = region.sourceWidth;
  sourceHeight = region.sourceHeight;
  left = region.left;
  top = region.top;
  width = region.width;
  height = region.height;
  return result != 0;
}

TarnRendererOptions TarnRenderer::getRenderOptions() {
  TarnRendererOptions options;
  if (!handle_) return options;
  // Has to live until the end of the function: the reference below and both text pointers lead
  // into this record, and the texts are copied before it is freed.
  SdkBuffer<TarnSdkRendererOptions> sdk(TarnSdkApi.Tarn_TarnRenderer_getRenderOptions(handle_));
  if (!sdk) return options;
  const TarnSdkRendererOptions& from = *sdk.get();
  options.firstNumber = from.firstNumber;
  options.secondNumber = from.secondNumber;
  options.thirdNumber = from.thirdNumber;
  options.fourthNumber = from.fourthNumber;
  options.realNumber = from.realNumber;
  options.fifthNumber = from.fifthNumber;
  options.processorCount = from.processorCount;
  options.spareNumber = from.spareNumber;
  options.flagsA = from.flagsA;
  options.flagsB = from.flagsB;
  options.reservedBytes[0] = from.reservedBytes[0];
  options.reservedBytes[1] = from.reservedBytes[1];
  // A std::string cannot be built from a null pointer, hence the fallback to "". The copy's own
  // pointers are not set here, so call pointAtOwnTexts before using these options for a new
  // renderer.
  options.firstText = from.firstTextPointer ? from.firstTextPointer : "";
  options.secondText = from.secondTextPointer ? from.secondTextPointer : "";
  return options;
}

std::string TarnRenderer::getActiveHosts() {
  if (!handle_) return std::string();
  return takeSdkText(TarnSdkApi.Tarn_TarnRenderer_clientGetActiveHosts(handle_));
}

void TarnRenderer::setAutoCommit(bool on) {
  // Changes bit 0 and keeps the others: a flag byte of 3 becomes 2 when switched off and 3 again
  // when switched on. The casts are needed because the bit operations yield an int.
  flags_ = on ? static_cast<uint8_t>(flags_ | kAutoCommitBit)
              : static_cast<uint8_t>(flags_ & ~kAutoCommitBit);
}

}  // namespace Tarn

// The render-control entries of the stand-in SDK library: render mode and options, renders and
// sequences, scene export, the frame buffer (window, state block, image size, regions), animation,
// distributed-rendering hosts and the GI map files. Each call is written to the call log
// (CallLog.h).
#include "CallLog.h"
#include "SdkExports.h"
#include "SdkImage.h"
#include "SdkMemory.h"
#include "plat/FileHandle.h"
#include "SdkRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace tarnsdk;

namespace {

using Guard = std::lock_guard<std::mutex>;

// The options record as the log shows it.
std::string optionsJson(const TarnSdkRendererOptions& o, const char* first, const char* second) {
  // The order of these calls is the order of the logged array, so tests that read it depend on it:
  // counted from 0, the texts are at 2 and 3 and the render mode at 4.
  CallArgs a;
  a.integer(o.firstNumber)
      .integer(o.secondNumber)
      .text(first)
      .text(second)
      .integer(o.thirdNumber)
      .integer(o.fourthNumber)
      .number(o.realNumber)
      .integer(o.fifthNumber)
      .integer(o.processorCount)
      .integer(o.spareNumber)
      .integer(o.flagsA)
      .integer(o.flagsB);
  return "[" + a.json() + "]";
}

// The block a renderer reports before any state was given to it: a marker, the image size and
// every byte value once, so that a copy that loses or changes a byte shows.
std::vector<unsigned char> freshTfbState(int width, int height) {
  // Four marker bytes, eight size bytes and 256 values make 268 in all. Sizes go low byte first: a
  // width of 640 gives 128, 2, 0, 0.
  std::vector<unsigned char> block = {'T', 'F', 'B', 1};
  for (int v : {width, height})
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(v >> (8 * i)));
  for (int b = 0; b < 256; ++b) block.push_back(static_cast<unsigned char>(b));
  return block;
}

bool writeFile(const char* path, const std::string& bytes) {
  // A null or empty path fails without touching the disk; the dump in setTfbState relies on this
  // when its variable is not set.
  if (!path || !*path) return false;
  plat::FileHandle f(std::fopen(path, "wb"));
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  return f.close() && ok;
}

// Shared by the three map entries. The file gets just the kind and a line break as its content.
// The result is 1 for success and 0 for failure, unlike the setters here, which give 0 and -1.
int saveMapFile(TarnSdkRenderer* r, const char* entry, const char* kind, const char* path) {
  countCall();
  logCall(entry, CallArgs().text(path));
  if (!r) return 0;
  return writeFile(path, std::string(kind) + "\n") ? 1 : 0;
}

}  // namespace

int Tarn_getPropertyObjectByID(TarnSdkRenderer* r, int64_t id, const char* property, int64_t* refId,
                               int) {
  countCall();
  // Set before the checks, so a caller that ignores the result still finds -1 and not an old id.
  if (refId) *refId = -1;
  if (!r || !property || !refId) return -1;
  std::vector<uint32_t> words;
  // A reference is held as the kind 10 followed by the id; another kind or a shorter record is
  // refused. The id is widened as a signed number, so 0xffffffff becomes -1.
  if (!r->getWords(id, property, words) || words.size() < 2 || words[0] != 10) return -1;
  *refId = int64_t(int32_t(words[1]));
  return 0;
}

int Tarn_TarnRenderer_setRenderMode(TarnSdkRenderer* r, int mode) {
  countCall();
  logCall("setRenderMode", CallArgs().integer(mode));
  if (!r) return -1;
  // The control fields are read and changed under this lock. The call is logged before it is
  // taken, so writing the log file does not hold up other users of the fields.
  Guard g(r->control.lock);
  r->control.renderMode = mode;
  return 0;
}

int Tarn_TarnRenderer_getRenderMode(TarnSdkRenderer* r) {
  countCall();
  if (!r) return -1;
  Guard g(r->control.lock);
  return r->control.renderMode;
}

int Tarn_TarnRenderer_setRenderOptions(TarnSdkRenderer* r, const TarnSdkRendererOptions* options) {
  countCall();
  if (!r || !options) return -1;
  logCall("setRenderOptions", CallArgs().raw(optionsJson(*options, options->firstTextPointer,
                                                         options->secondTextPointer)));
  Guard g(r->control.lock);
  r->control.options = *options;
  // The caller's pointers are not kept: the texts are stored separately and the record's pointers
  // cleared, so the caller's texts need not outlive the call.
  r->control.options.firstTextPointer = nullptr;
  r->control.options.secondTextPointer = nullptr;
  r->control.firstText = options->firstTextPointer ? options->firstTextPointer : "";
  r->control.secondText = options->secondTextPointer ? options->secondTextPointer : "";
  // The render mode is the options' third number.
  r->control.renderMode = options->thirdNumber;
  return 0;
}

TarnSdkRendererOptions* Tarn_TarnRenderer_getRenderOptions(TarnSdkRenderer* r) {
  countCall();
  if (!r) return nullptr;
  Guard g(r->control.lock);
  const std::string& first = r->control.firstText;
  const std::string& second = r->control.secondText;
  // One block: the record, then the two texts it points at (a pointer stays null for an empty
  // text, as the SDK gives it).
  const size_t size = sizeof(TarnSdkRendererOptions) + first.size() + second.size() + 2;
  auto* block = static_cast<char*>(allocate(size));
  if (!block) return nullptr;
  auto* out = reinterpret_cast<TarnSdkRendererOptions*>(block);
  *out = r->control.options;
  // The mode may have been set on its own since the options were stored, so the current one is put
  // in.
  out->thirdNumber = r->control.renderMode;
  char* texts = block + sizeof(TarnSdkRendererOptions);
  std::memcpy(texts, first.c_str(), first.size() + 1);
  std::memcpy(texts + first.size() + 1, second.c_str(), second.size() + 1);
  // These pointers lead into the same block and last only as long as it does. After a first text
  // of 3 bytes the second starts at offset 4.
  out->firstTextPointer = first.empty() ? nullptr : texts;
  out->secondTextPointer = second.empty() ? nullptr : texts + first.size() + 1;
  return out;
}

int Tarn_TarnRenderer_showFrameBuffer(TarnSdkRenderer* r, int show, int second) {
  countCall();
  logCall("showFrameBuffer", CallArgs().integer(show).integer(second));
  if (!r) return -1;
  Guard g(r->control.lock);
  r->control.frameBufferShown = show != 0;
  return 0;
}

int Tarn_TarnRenderer_isFrameBufferShown(TarnSdkRenderer* r) {
  countCall();
  if (!r) return 0;
  Guard g(r->control.lock);
  return r->control.frameBufferShown ? 1 : 0;
}

void* Tarn_TarnRenderer_getTfbWindowHandle(TarnSdkRenderer* r) {
  countCall();
  // The address of the control block serves as the handle: it is not null and stays the same for
  // one renderer.
  return r ? static_cast<void*>(&r->control) : nullptr;
}

int64_t Tarn_TarnRenderer_getTfbState(TarnSdkRenderer* r, void** block, int selector) {
  countCall();
  logCall("getTfbState", CallArgs().integer(selector));
  // Cleared before the other checks, so a failed call leaves null and not an old pointer.
  if (block) *block = nullptr;
  if (!r || !block) return 0;
  std::vector<unsigned char> state;
  {
    Guard g(r->control.lock);
    // A made-up block with the current image size is given until a state is set, and also after a
    // state of length 0 was set, since that is stored as empty.
    state = r->control.tfbState.empty() ? freshTfbState(r->control.width, r->control.height)
                                        : r->control.tfbState;
  }
  void* out = allocate(state.size());
  if (!out) return 0;
  std::memcpy(out, state.data(), state.size());
  *block = out;
  return int64_t(state.size());
}

int Tarn_TarnRenderer_setTfbState(TarnSdkRenderer* r, const void* block, int64_t length,
                                  int selector) {
  countCall();
  logCall("setTfbState", CallArgs().integer(length).integer(selector));
  if (!r || !block || length < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(block);
  std::vector<unsigned char> state(bytes, bytes + length);
  // TARNSDK_TFB_DUMP: the block as it arrived, for tests that compare it with a file.
  writeFile(std::getenv("TARNSDK_TFB_DUMP"), std::string(state.begin(), state.end()));
  // Taken after the dump, so that file is written without holding the lock.
  Guard g(r->control.lock);
  r->control.tfbState = std::move(state);
  return 0;
}

int Tarn_TarnRenderer_setCurrentTime(TarnSdkRenderer* r, double time) {
  countCall();
  logCall("setCurrentTime", CallArgs().number(time));
  if (!r) return -1;
  Guard g(r->control.lock);
  r->control.time = time;
  return 0;
}

int Tarn_TarnRenderer_setAnimateProperties(TarnSdkRenderer* r, int animate) {
  countCall();
  logCall("setAnimateProperties", CallArgs().integer(animate));
  if (!r) return -1;
  Guard g(r->control.lock);
  r->control.animate = animate != 0;
  return 0;
}

char* Tarn_TarnRenderer_clientGetActiveHosts(TarnSdkRenderer* r) {
  countCall();
  return r ? allocateText(r->hosts()) : nullptr;
}

int Tarn_TarnRenderer_render(TarnSdkRenderer* r) {
  countCall();
  logCall("render");
  return r ? r->startRender() : -1;
}

int Tarn_TarnRenderer_renderSequence(TarnSdkRenderer* r, const TarnSdkSequenceFrame* frames,
                                     int count) {
  countCall();
  CallArgs args;
  std::string list;
  // A null pointer gives an empty list, while the count is logged as given. Logging comes before
  // the checks below, so a refused call still shows its arguments.
  for (int i = 0; frames && i < count; ++i) {
    CallArgs frame;
    frame.integer(frames[i].start).integer(frames[i].end).integer(frames[i].step);
    list += (i ? ",[" : "[") + frame.json() + "]";
  }
  logCall("renderSequence", args.raw("[" + list + "]").integer(count));
  // A count of 0 is accepted even with a null pointer and stores an empty frame list.
  if (!r || (count > 0 && !frames) || count < 0) return -1;
  {
    // The frames are stored before the render starts, and the inner block gives the lock back
    // first, so startRender is called without it, as in Tarn_TarnRenderer_render.
    Guard g(r->control.lock);
    r->control.frames.assign(frames, frames + count);
  }
  return r->startRender(true);
}

int Tarn_TarnRenderer_continueSequence(TarnSdkRenderer* r) {
  countCall();
  logCall("continueSequence");
  return r ? 0 : -1;
}

int Tarn_TarnRenderer_exportScene(TarnSdkRenderer* r, const char* path,
                                  const TarnSdkExportSettings* settings) {
  countCall();
  CallArgs args;
  args.text(path);
  if (settings) {
    // The record's bytes up to its pointer, and whether the pointer is null.
    args.hex(settings, offsetof(TarnSdkExportSettings, extra)).integer(settings->extra ? 1 : 0);
  } else {
    // One null takes the place of both the bytes and the pointer flag, so such a line has two
    // arguments instead of three.
    args.raw("null");
  }
  logCall("exportScene", args);
  if (!r || !path) return -1;
  // The file is the renderer's JSON dump whatever the settings say; they reach only the log. An
  // empty path ends in -1 through writeFile.
  return writeFile(path, r->dumpJson()) ? 0 : -1;
}

int Tarn_TarnRenderer_setImageSizeEx(TarnSdkRenderer* r, int width, int height, int flags) {
  countCall();
  // The flags go to the log and do not affect the stored size.
  logCall("setImageSizeEx", CallArgs().integer(width).integer(height).integer(flags));
  // A size the stand-in cannot draw is refused; the size set before stays.
  if (!r || !isDrawableSize(width, height)) return -1;
  Guard g(r->control.lock);
  r->control.width = width;
  r->control.height = height;
  return 0;
}

int Tarn_TarnRenderer_getRenderRegion(TarnSdkRenderer* r, TarnSdkRenderRegion* region) {
  countCall();
  if (!r || !region) return 0;
  Guard g(r->control.lock);
  // Until a region has been set, the caller's record is left untouched.
  if (!r->control.hasRenderRegion) return 0;
  *region = r->control.renderRegion;
  return 1;
}

int Tarn_TarnRenderer_getCropRegion(TarnSdkRenderer* r, TarnSdkCropRegion* region) {
  countCall();
  if (!r || !region) return 0;
  Guard g(r->control.lock);
  if (!r->control.hasCropRegion) return 0;
  *region = r->control.cropRegion;
  return 1;
}

int Tarn_TarnRenderer_setRenderRegion(TarnSdkRenderer* r, const TarnSdkRenderRegion* region) {
  countCall();
  // Checked before logging, because the line is made from the region's fields. A null renderer is
  // refused after it, so that call still appears in the log.
  if (!region) return -1;
  logCall("setRenderRegion", CallArgs()
                                 .integer(region->left)
                                 .integer(region->top)
                                 .integer(region->width)
                                 .integer(region->height));
  if (!r) return -1;
  Guard g(r->control.lock);
  r->control.renderRegion = *region;
  // Set under the same lock as the region, so getRenderRegion cannot answer 1 with a record that
  // is half written.
  r->control.hasRenderRegion = true;
  return 0;
}

int Tarn_TarnRenderer_setCropRegion(TarnSdkRenderer* r, const TarnSdkCropRegion* region) {
  countCall();
  if (!region) return -1;
  logCall("setCropRegion", CallArgs()
                               .integer(region->sourceWidth)
                               .integer(region->sourceHeight)
                               .number(region->left)
                               .number(region->top)
                               .number(region->width)
                               .number(region->height));
  if (!r) return -1;
  Guard g(r->control.lock);
  r->control.cropRegion = *region;
  r->control.hasCropRegion = true;
  return 0;
}

int Tarn_TarnRenderer_isAborted(TarnSdkRenderer* r) {
  countCall();
  // Without a renderer the answer is 0, the same as for a render that was not aborted.
  if (!r) return 0;
  Guard g(r->control.lock);
  return r->control.aborted ? 1 : 0;
}

int Tarn_TarnRenderer_isSequenceDone(TarnSdkRenderer* r) {
  countCall();
  if (!r) return 0;
  Guard g(r->control.lock);
  return r->control.sequenceDone ? 1 : 0;
}

int Tarn_TarnRenderer_saveIrradianceMapFile(TarnSdkRenderer* r, const char* path) {
  return saveMapFile(r, "saveIrradianceMapFile", "irradiancemap", path);
}

int Tarn_TarnRenderer_saveLightCacheFile(TarnSdkRenderer* r, const char* path) {
  return saveMapFile(r, "saveLightCacheFile", "lightcache", path);
}

int Tarn_TarnRenderer_saveCausticsFile(TarnSdkRenderer* r, const char* path) {
  return saveMapFile(r, "saveCausticsFile", "caustics", path);
}

/*
 * Swaps the global SDK function table for fakes that log their calls by name, and puts the saved
 * table back on destruction. The fakes are lambdas without captures behind plain function
 * pointers, so the log, the answer of create and the options it received live in variables shared
 * by all instances. Construction clears only the log; the other values stay until they are set
 * again.
 */
#include "RecordingSdk.h"

#include <mutex>

namespace rendersdk_testing {

namespace {

// Guards the call log only; the values below are read and written without it.
std::mutex g_mutex;
std::vector<std::string> g_calls;
TarnSdkRenderer* g_handle = nullptr;
int64_t g_errorCode = 0;
TarnSdkRendererOptions g_options{};
// Copied during create, because the pointer inside the saved options may dangle once the caller's
// options are gone.
std::string g_firstText;

void note(std::string call) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back(std::move(call));
}

}  // namespace

RecordingSdk::RecordingSdk() : saved_(TarnSdkApi) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
  }
  // Entries that get no fake below stay null, so a call to one cannot reach the real SDK
  // unnoticed.
  TarnSdkApi = TarnSdkApiTable{};
  TarnSdkApi.Tarn_TarnRenderer_create = [](const TarnSdkRendererOptions* o, int64_t* code) {
    note("create");
    g_options = *o;
    g_firstText = o->firstTextPointer ? o->firstTextPointer : "(null)";
    *code = g_errorCode;
    return g_handle;
  };
  TarnSdkApi.Tarn_getErrorTextStringFromErrorCode = [](int64_t code) -> const char* {
    note("getErrorTextStringFromErrorCode " + std::to_string(code));
    return "The fake refuses.";
  };
  TarnSdkApi.Tarn_TarnRenderer_release = [](TarnSdkRenderer*) { note("release"); };
// The auto parameter lets one lambda body convert to every setter's own pointer type. A null
// function with non-null user data still counts as attached.
#define RECORD_SETTER(entry, name)                                      \
  TarnSdkApi.entry = [](TarnSdkRenderer*, auto fn, void* user) {        \
    note(std::string(name) + (!fn && !user ? "(null)" : "(attached)")); \
  };
  RECORD_SETTER(Tarn_TarnRenderer_setBucketInitCallback, "setBucketInitCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setBucketReadyCallback, "setBucketReadyCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setBucketFailedCallback, "setBucketFailedCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setRenderStartCallback, "setRenderStartCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setImageUpdatedCallback, "setImageUpdatedCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setImageReadyCallback, "setImageReadyCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setDumpMessageCallback, "setDumpMessageCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setRendererCloseCallback, "setRendererCloseCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setSequenceStartCallback, "setSequenceStartCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setSequenceDoneCallback, "setSequenceDoneCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setProgressCallback, "setProgressCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setRenderViewChangedCallback, "setRenderViewChangedCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setRenderLastCallback, "setRenderLastCallback")
  RECORD_SETTER(Tarn_TarnRenderer_setTFBClosedCallback, "setTFBClosedCallback")
#undef RECORD_SETTER
}

RecordingSdk::~RecordingSdk() { TarnSdkApi = saved_; }

// Must be called before the create it is meant for; the answer then holds for later creates too.
void RecordingSdk::createAnswers(TarnSdkRenderer* handle, int64_t errorCode) {
  g_handle = handle;
  g_errorCode = errorCode;
}

std::vector<std::string> RecordingSdk::calls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

// The text pointers in this copy may no longer be valid; lastFirstText gives the text itself.
TarnSdkRendererOptions RecordingSdk::lastOptions() { return g_options; }

std::string RecordingSdk::lastFirstText() { return g_firstText; }

}  // namespace rendersdk_testing

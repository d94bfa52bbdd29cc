/*
 * Loads the library, then looks up each name of the entry list and stores its address in
 * TarnSdkApi, stopping at the first one absent.
 */
#include "rendersdk/TarnSdkLoader.h"

#include "plat/DynLib.h"
#include "rendersdk/FormatSystemError.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnSdkApi.h"

namespace {

constexpr const char* kDefaultLibrary = "TarnSDKLibrary.dll";

[[noreturn]] void fail(TarnSdkLoader& loader, const std::string& message) {
  // Stored before the throw, so the text outlives the exception.
  loader.lastError = Tarn::formatSystemError(message);
  throw Tarn::InitErr(loader.lastError);
}

}  // namespace

void loadSdkLibrary(TarnSdkLoader& loader, const char* path) {
  loader.module = plat::loadLibrary(path ? path : kDefaultLibrary);
  if (!loader.module) fail(loader, "Cannot load Tarn SDK Library file.");
// One macro serves typed and untyped entries, because decltype takes the pointer type from the
// table member.
#define TARN_SDK_BIND(name)                                                               \
  TarnSdkApi.name =                                                                       \
      reinterpret_cast<decltype(TarnSdkApi.name)>(plat::getSymbol(loader.module, #name)); \
  if (!TarnSdkApi.name) fail(loader, "Cannot find " #name " in library.");
  TARN_SDK_ENTRIES(TARN_SDK_BIND, TARN_SDK_BIND)
#undef TARN_SDK_BIND
}

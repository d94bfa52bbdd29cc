#include "rendersdk/testing/StandInSdk.h"

#include "plat/DynLib.h"
#include "rendersdk/SdkText.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/TarnSdkLoader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rendersdk_testing {

namespace {

// "/a/lib.so" gives "/a"; a path without a slash comes back whole.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // A failed assertion leaves only this function, so copyStandIn still goes on to its next copy.
  ASSERT_TRUE(in && out) << from << " -> " << to;
  out << in.rdbuf();
}

}  // namespace

StandInHooks bindHooks(void* module) {
  StandInHooks hooks;
#define TARN_SDK_HOOK_BIND(name) \
  hooks.name = reinterpret_cast<name##_fn*>(plat::getSymbol(module, #name));
  TARN_SDK_TEST_HOOKS(TARN_SDK_HOOK_BIND)
#undef TARN_SDK_HOOK_BIND
  return hooks;
}

const StandInHooks& standIn() {
  // Initialized once even with several threads calling; if loading throws, the next call tries
  // again.
  static const StandInHooks hooks = [] {
    static TarnSdkLoader loader;
    loadSdkLibrary(loader, TARNSDK_LIBRARY);
    return bindHooks(loader.module);
  }();
  return hooks;
}

RendererHolder::RendererHolder() : options(TarnRendererOptions::startupTest()) {
  standIn();
  renderer = std::make_unique<Tarn::TarnRenderer>(options);
}

// Runs before the members are destroyed, so release comes before the unique_ptr deletes the
// wrapper.
RendererHolder::~RendererHolder() { renderer->release(); }

std::string dumpPlugins(Tarn::TarnRenderer* renderer) {
  return Tarn::takeSdkText(standIn().TarnSdkTest_dumpPlugins(renderer->handle()));
}

void copyStandIn(const std::string& folder, bool withoutAlloc) {
  const std::string library = withoutAlloc ? TARNSDK_NOALLOC_LIBRARY : TARNSDK_LIBRARY;
  copyFile(library, folder + "/TarnSDKLibrary.so");
  copyFile(folderOf(library) + "/TarnSDKClasses.json", folder + "/TarnSDKClasses.json");
}

}  // namespace rendersdk_testing

// The stand-in SDK library for tests: loaded once per test program into TarnSdkApi, with its
// test hooks bound by name.
#pragma once

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "tarnsdk/TarnSdkTestHooks.h"

#include <memory>
#include <string>

namespace rendersdk_testing {

struct StandInHooks {
#define TARN_SDK_HOOK_MEMBER(name) name##_fn* name = nullptr;
  TARN_SDK_TEST_HOOKS(TARN_SDK_HOOK_MEMBER)
#undef TARN_SDK_HOOK_MEMBER
};

// Binds the hooks of a loaded library (null members for names it lacks).
StandInHooks bindHooks(void* module);

// The stand-in of the build tree, loaded into TarnSdkApi on first use.
const StandInHooks& standIn();

// A renderer made through the wrapper with the start-up options, released and deleted when the
// holder goes.
struct RendererHolder {
  RendererHolder();
  ~RendererHolder();
  Tarn::TarnRenderer* get() { return renderer.get(); }
  Tarn::TarnRenderer* operator->() { return renderer.get(); }
  TarnRendererOptions options;
  std::unique_ptr<Tarn::TarnRenderer> renderer;
};

// The renderer's plugins as the stand-in dumps them.
std::string dumpPlugins(Tarn::TarnRenderer* renderer);

// Copies the stand-in (TARNSDK_LIBRARY, or the build without C_memory_alloc) and its class schema
// into a host folder.
void copyStandIn(const std::string& folder, bool withoutAlloc = false);

}  // namespace rendersdk_testing

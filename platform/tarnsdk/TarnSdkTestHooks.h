// Extra exports of the stand-in SDK library for tests and benchmarks; the real library has none
// of them. Tests bind them by name next to the entries of TarnSdkEntries.h.
#pragma once

#include "TarnSdkTypes.h"

#include <cstdint>

// clang-format off
#define TARN_SDK_TEST_HOOKS(X) \
  X(TarnSdkTest_dumpPlugins) \
  X(TarnSdkTest_commitCount) \
  X(TarnSdkTest_liveRenderers) \
  X(TarnSdkTest_liveAllocations) \
  X(TarnSdkTest_callCount) \
  X(TarnSdkTest_failCreate) \
  X(TarnSdkTest_refuseRenderElementType) \
  X(TarnSdkTest_frameBufferEnabled) \
  X(TarnSdkTest_createdRenderers) \
  X(TarnSdkTest_folderAtLoad) \
  X(TarnSdkTest_refuseProperty)
// clang-format on

// The renderer's plugins as JSON text, one plugin a line in name order, then its hosts (F).
using TarnSdkTest_dumpPlugins_fn = char*(TarnSdkRenderer*);
// How often Tarn_TarnRenderer_commit was called on the renderer.
using TarnSdkTest_commitCount_fn = uint64_t(TarnSdkRenderer*);
// Renderers made and not yet released.
using TarnSdkTest_liveRenderers_fn = int();
// Blocks handed out and not yet given back to C_memory_free.
using TarnSdkTest_liveAllocations_fn = long();
// Calls of typed entries since the library was loaded.
using TarnSdkTest_callCount_fn = uint64_t();
// While enabled, Tarn_TarnRenderer_create refuses with the code (0: unexplained).
using TarnSdkTest_failCreate_fn = void(int enabled, int64_t code);
// Tarn_newRenderElementPlugin refuses this render-element type (0: none refused).
using TarnSdkTest_refuseRenderElementType_fn = void(int type);
// The last value given to Tarn_enableFrameBuffer (0 before any call).
using TarnSdkTest_frameBufferEnabled_fn = int();
// Renderers made since the library was loaded.
using TarnSdkTest_createdRenderers_fn = int();
// The process's current folder when the library was loaded (F).
using TarnSdkTest_folderAtLoad_fn = char*();
// From now on every renderer refuses (3) writes of the property on plugins of the class through
// setPropertyValueByID and setPropertyBytesValueByID; a null class forgets every refusal.
using TarnSdkTest_refuseProperty_fn = void(const char* className, const char* property);

// Declarations of every exported entry of the stand-in SDK library, with the types of
// TarnSdkTypes.h, so that a definition that strays from its type does not compile.
#pragma once

#include "TarnSdkEntries.h"
#include "TarnSdkTestHooks.h"
#include "TarnSdkTypes.h"

#define TARN_SDK_EXPORT __attribute__((visibility("default")))

#define TARN_SDK_DECLARE_TYPED(name) extern "C" TARN_SDK_EXPORT name##_fn name;
#define TARN_SDK_DECLARE_UNTYPED(name) extern "C" TARN_SDK_EXPORT TarnSdkUntypedEntry_fn name;
TARN_SDK_ENTRIES(TARN_SDK_DECLARE_TYPED, TARN_SDK_DECLARE_UNTYPED)
TARN_SDK_TEST_HOOKS(TARN_SDK_DECLARE_TYPED)
#undef TARN_SDK_DECLARE_TYPED
#undef TARN_SDK_DECLARE_UNTYPED

namespace tarnsdk {

// Counts one call of an entry (for the tests' and benchmarks' call counter).
void countCall();

}  // namespace tarnsdk

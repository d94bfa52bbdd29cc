// The stand-in SDK library's entries and test hooks, bound by name once per test program.
#pragma once

#include "plat/DynLib.h"
#include "tarnsdk/TarnSdkEntries.h"
#include "tarnsdk/TarnSdkTestHooks.h"
#include "tarnsdk/TarnSdkTypes.h"

#include <gtest/gtest.h>

namespace tarnsdk_tests {

struct Sdk {
#define MEMBER(name) name##_fn* name = nullptr;
#define UNTYPED(name)
  TARN_SDK_ENTRIES(MEMBER, UNTYPED)
  TARN_SDK_TEST_HOOKS(MEMBER)
#undef MEMBER
#undef UNTYPED
};

inline const Sdk& sdk() {
  static const Sdk bound = [] {
    Sdk s;
    void* lib = plat::loadLibrary(TARNSDK_LIBRARY);
    EXPECT_NE(lib, nullptr) << plat::libraryErrorText();
#define BIND(name) s.name = reinterpret_cast<name##_fn*>(plat::getSymbol(lib, #name));
#define UNTYPED(name)
    TARN_SDK_ENTRIES(BIND, UNTYPED)
    TARN_SDK_TEST_HOOKS(BIND)
#undef BIND
#undef UNTYPED
    return s;
  }();
  return bound;
}

}  // namespace tarnsdk_tests

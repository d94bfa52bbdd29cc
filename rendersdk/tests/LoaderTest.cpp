// The SDK loader and start-up: binding by name from a library in a root folder, the failure
// texts, the once-per-process start, and the entry list against what the stand-in exports.
#include "rendersdk/testing/StandInSdk.h"

#include "plat/DebugOutput.h"
#include "plat/DynLib.h"
#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"
#include "rendersdk/FormatSystemError.h"
#include "rendersdk/SdkText.h"
#include "rendersdk/StartSdk.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnSdkApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

using rendersdk_testing::bindHooks;
using rendersdk_testing::copyStandIn;

std::string currentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Collects the debugger output while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    plat::setDebugOutputCapture([this](std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      texts_.emplace_back(text);
    });
  }
  ~DebugCapture() { plat::setDebugOutputCapture({}); }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

// The hooks of the library that startSdk loaded from the root.
rendersdk_testing::StandInHooks hooksOfLoaded() { return bindHooks(processSdkLoader()->module); }

TEST(RenderSdkStartSdk, LoadsFromTheRootWithoutChangingTheCurrentFolder) {
  plat::testing::ScopedTempFolder root("sdk-root");
  copyStandIn(root.path());
  const std::string before = currentFolder();
  DebugCapture debug;

  ASSERT_TRUE(startSdk(root.path()));
  EXPECT_EQ(currentFolder(), before);
  EXPECT_EQ(plat::getEnv("TARN_PATH").value_or(""), root.path());
  ASSERT_NE(processSdkLoader(), nullptr);
  EXPECT_TRUE(debug.texts().empty());

  auto hooks = hooksOfLoaded();
  // The library saw the caller's current folder while it loaded, not the root.
  EXPECT_EQ(Tarn::takeSdkText(hooks.TarnSdkTest_folderAtLoad()), before);
  EXPECT_EQ(hooks.TarnSdkTest_frameBufferEnabled(), 1);
  EXPECT_EQ(hooks.TarnSdkTest_createdRenderers(), 1);
  EXPECT_EQ(hooks.TarnSdkTest_liveRenderers(), 0);
  EXPECT_EQ(hooks.TarnSdkTest_liveAllocations(), 0);

  // Every entry is bound, the last one of the list included.
  EXPECT_NE(TarnSdkApi.Tarn_getSDKVersion, nullptr);
  EXPECT_NE(TarnSdkApi.C_memory_alloc, nullptr);

  // A second start loads nothing, whatever the root.
  plat::testing::ScopedTempFolder empty("sdk-empty");
  EXPECT_TRUE(startSdk(empty.path()));
  EXPECT_EQ(hooks.TarnSdkTest_createdRenderers(), 1);
  EXPECT_EQ(plat::getEnv("TARN_PATH").value_or(""), root.path());
}

TEST(RenderSdkStartSdk, FailuresGiveTheLoaderTextsAndKeepNoLoader) {
  struct Case {
    const char* name;
    bool copyLibrary;
    bool withoutAlloc;
    std::string expected;
  };
  const Case cases[] = {
      {"missing library", false, false,
       "Cannot load Tarn SDK Library file. [The specified module could not be found.]"},
      {"library without C_memory_alloc", true, true,
       "Cannot find C_memory_alloc in library. [The specified procedure could not be found.]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedTempFolder root("sdk-root");
    if (c.copyLibrary) copyStandIn(root.path(), c.withoutAlloc);
    const std::string before = currentFolder();
    DebugCapture debug;
    EXPECT_FALSE(startSdk(root.path()));
    EXPECT_EQ(processSdkLoader(), nullptr);
    EXPECT_EQ(currentFolder(), before);
    EXPECT_EQ(debug.texts(), (std::vector<std::string>{c.expected, "\r\n"}));
  }
  // Every entry before the missing last one was bound.
  EXPECT_NE(TarnSdkApi.C_memory_free, nullptr);
  EXPECT_EQ(TarnSdkApi.C_memory_alloc, nullptr);

  // A later start with a complete library succeeds.
  plat::testing::ScopedTempFolder good("sdk-good");
  copyStandIn(good.path());
  EXPECT_TRUE(startSdk(good.path()));
  EXPECT_NE(processSdkLoader(), nullptr);
}

TEST(RenderSdkStartSdk, LoadSdkLibraryRecordsItsErrorText) {
  TarnSdkLoader loader;
  try {
    loadSdkLibrary(loader, "/nonexistent/folder/TarnSDKLibrary.dll");
    FAIL() << "no exception";
  } catch (const Tarn::InitErr& e) {
    EXPECT_EQ(std::string(e.what()), loader.lastError);
    EXPECT_EQ(loader.module, nullptr);
  }
}

TEST(RenderSdkStartSdk, ARefusedTestRendererKeepsTheLibrary) {
  plat::testing::ScopedTempFolder root("sdk-root");
  copyStandIn(root.path());
  // Switch the refusal on in the very library startSdk is about to load.
  void* same = plat::loadLibrary(root.path() + "/TarnSDKLibrary.dll");
  ASSERT_NE(same, nullptr);
  auto hooks = bindHooks(same);
  hooks.TarnSdkTest_failCreate(1, 0);

  DebugCapture debug;
  EXPECT_FALSE(startSdk(root.path()));
  EXPECT_EQ(debug.texts(), (std::vector<std::string>{"Instantiation error.", "\r\n"}));
  ASSERT_NE(processSdkLoader(), nullptr);
  EXPECT_EQ(processSdkLoader()->module, same);
  // The next start is true at once and makes no renderer.
  EXPECT_TRUE(startSdk(root.path()));
  EXPECT_EQ(hooks.TarnSdkTest_createdRenderers(), 0);
  hooks.TarnSdkTest_failCreate(0, 0);
}

TEST(RenderSdkStartSdk, ARootEndingInABackslashLoadsThroughTheDoubledSeparator) {
  plat::testing::ScopedMachineRoot machine;
  const std::string folder = machine.hostPath("C:\\Tarn SDK");
  std::filesystem::create_directories(folder);
  copyStandIn(folder);
  ASSERT_TRUE(startSdk("C:\\Tarn SDK\\"));
  EXPECT_EQ(plat::getEnv("TARN_PATH").value_or(""), "C:\\Tarn SDK\\");
  ASSERT_NE(processSdkLoader(), nullptr);
  EXPECT_EQ(plat::moduleFolderOf(reinterpret_cast<const void*>(TarnSdkApi.Tarn_getSDKVersion)),
            folder);
}

TEST(RenderSdkFormatSystemError, SystemTextOrDecimalCode) {
  struct Case {
    unsigned code;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {plat::ERROR_MOD_NOT_FOUND, "m", "m [The specified module could not be found.]"},
      {plat::ERROR_PROC_NOT_FOUND, "", " [The specified procedure could not be found.]"},
      {9999, "No text.", "No text. [9999]"},
      {0xE0000001u, "Big.", "Big. [3758096385]"},
  };
  for (const Case& c : cases) {
    plat::setLastError(c.code);
    EXPECT_EQ(Tarn::formatSystemError(c.message), c.expected) << c.code;
  }
  // The result fits the 1024-character buffer.
  plat::setLastError(9999);
  std::string cut = Tarn::formatSystemError(std::string(5000, 'x'));
  EXPECT_EQ(cut.size(), Tarn::kSystemErrorMessageBuffer - 1);
  EXPECT_EQ(cut, std::string(1023, 'x'));
}

// The stand-in exports every name of the binding list (the build without C_memory_alloc lacks only
// that one), as the dynamic symbol table shows it.
TEST(RenderSdkStandInExports, NmListsEveryEntryOfTheTable) {
  const char* all[] = {
#define TARN_SDK_NAME(name) #name,
      TARN_SDK_ENTRIES(TARN_SDK_NAME, TARN_SDK_NAME)
#undef TARN_SDK_NAME
  };
  ASSERT_EQ(sizeof all / sizeof all[0], size_t(TARN_SDK_ENTRY_COUNT));
  for (bool withoutAlloc : {false, true}) {
    SCOPED_TRACE(withoutAlloc);
    const std::string library = withoutAlloc ? TARNSDK_NOALLOC_LIBRARY : TARNSDK_LIBRARY;
    FILE* nm = ::popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      exported.insert(s.substr(s.rfind(' ') + 1));
    }
    ASSERT_EQ(::pclose(nm), 0);
    for (const char* name : all) {
      bool expected = !(withoutAlloc && std::string(name) == "C_memory_alloc");
      EXPECT_EQ(exported.count(name) == 1, expected) << name;
    }
  }
}

}  // namespace

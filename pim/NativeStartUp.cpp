/*
 * Loads the renderer SDK and then binds tarncefapi, while a scoped object holds the library folder
 * and working folder on the SDK folder and puts them back however the function is left. The loader
 * kept in ModuleState is also the test for a repeated call, which returns before it touches either
 * folder. Errors leave as exceptions, so the clean-up rests on destructors.
 */
#include "pim/NativeStartUp.h"

#include "pim/HostMainWindow.h"
#include "pim/LibraryPath.h"
#include "pim/ModuleState.h"
#include "pim/RubyBoundary.h"
#include "pim/SceneEventPoller.h"
#include "pim/TarnCefApi.h"

#include "plat/DebugOutput.h"
#include "plat/DynLib.h"
#include "plat/Env.h"
#include "plat/FileOps.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/TarnSdkLoader.h"

#include <memory>

namespace pim {

namespace {

constexpr const char* kSdkSubfolder = "/tarnrigkit/bin";
constexpr const char* kSdkLibraryName = "/TarnSDKLibrary.dll";

// The process's library folder and working folder as start-up found them, put back when it ends:
// the working folder always, the library folder unless start-up succeeded (it then leaves it
// empty).
class StartUpFolders {
 public:
  // The library folder is read here, before enter changes it. The working folder is read only in
  // enter, so an empty workingFolder_ means there is none to put back.
  StartUpFolders() : libraryFolder_(plat::dllDirectory()) {}
  ~StartUpFolders() {
    if (!succeeded_) plat::setDllDirectory(libraryFolder_);
    if (!workingFolder_.empty()) plat::setCurrentDirectory(workingFolder_);
  }
  StartUpFolders(const StartUpFolders&) = delete;
  StartUpFolders& operator=(const StartUpFolders&) = delete;

  void enter(const std::string& folder) {
    plat::setDllDirectory(folder);
    workingFolder_ = plat::currentDirectory();
    plat::setCurrentDirectory(folder);
  }
  void succeed() {
    plat::setDllDirectory("");
    succeeded_ = true;
  }

 private:
  std::string libraryFolder_;
  std::string workingFolder_;
  bool succeeded_ = false;
};

void startSdk(ModuleState& state) {
  plat::setEnv("TARN_PATH", state.sdkFolder);
  // Owned here until the load has succeeded: when it throws, the loader is destroyed and
  // state.sdkLibrary stays null, so a later call tries again.
  auto loader = std::make_unique<TarnSdkLoader>();
  try {
    loadSdkLibrary(*loader, (state.sdkFolder + kSdkLibraryName).c_str());
  } catch (const Tarn::TarnException& e) {
    plat::outputDebugString(e.what());
    plat::outputDebugString("\r\n");
    raiseRuby(rb_eStandardError, "Failed to initialize Rigkit");
  }
  // This table entry may be null, in which case the step is skipped.
  if (TarnSdkApi.Tarn_enableFrameBuffer) TarnSdkApi.Tarn_enableFrameBuffer(1);
  state.sdkLibrary = loader.release();  // kept for the life of the process
}

}  // namespace

void startNativeSide() {
  ModuleState& state = moduleState();
  if (state.sdkLibrary) return;
  const std::string folder = moduleFolder();
  state.sdkFolder = folder + kSdkSubfolder;

  StartUpFolders folders;
  // Must come before both libraries are loaded, and the object must stay in scope until the end.
  folders.enter(state.sdkFolder);
  startSdk(state);
  if (!bindTarnCefApi(libraryPath(folder, "tarncefapi"))) {
    raiseRuby(rb_eStandardError, "Failed to load Kesto API");
  }
  TarnCefApi.TarnCef_setParentWindow(hostMainWindow());
  TarnCefApi.TarnCef_init(state.sdkFolder.c_str(), kHostApplicationName);
  folders.succeed();
  sceneEventPoller();
}

}  // namespace pim

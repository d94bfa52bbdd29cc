/*
 * Binds the SDK library once per process, proves it with a short-lived test renderer and unloads
 * it again on request. g_loader is the shared state: while it is set, startSdk does nothing more.
 * No lock guards it, so starting and freeing must not overlap.
 */
#include "rendersdk/StartSdk.h"

#include "plat/DebugOutput.h"
#include "plat/DynLib.h"
#include "plat/Env.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

#include <memory>

namespace {

// Lives from the first successful binding until freeSdkLibrary.
TarnSdkLoader* g_loader = nullptr;

}  // namespace

TarnSdkLoader* processSdkLoader() { return g_loader; }

void freeSdkLibrary() {
  std::unique_ptr<TarnSdkLoader> loader(g_loader);
  g_loader = nullptr;
  if (loader && loader->module) plat::freeLibrary(loader->module);
}

bool startSdk(const std::string& rootFolder) {
  if (g_loader) return true;
  // Set before the load, so the variable is in place when the library's code first runs.
  plat::setEnv("TARN_PATH", rootFolder);
  const std::string path = rootFolder + "/" + kSdkLibraryFileName;
  try {
    auto loader = std::make_unique<TarnSdkLoader>();
    loadSdkLibrary(*loader, path.c_str());
    if (TarnSdkApi.Tarn_enableFrameBuffer) TarnSdkApi.Tarn_enableFrameBuffer(1);
    // Stored before the test renderer is made, so a refusal there returns false but keeps the
    // library bound.
    g_loader = loader.release();

    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer renderer(options);
    renderer.release();
    return true;
  } catch (const Tarn::TarnException& e) {
    plat::outputDebugString(e.what());
    plat::outputDebugString("\r\n");
    return false;
  }
}

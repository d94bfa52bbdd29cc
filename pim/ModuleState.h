// The module-wide state: one instance per loaded module, touched only on the Ruby thread unless a
// field says otherwise.
#pragma once

#include <cstdint>
#include <string>

struct TarnSdkLoader;
namespace Tarn {
class TarnRenderer;
}  // namespace Tarn
namespace TarnCef {
class ProgressInfo;
}  // namespace TarnCef

namespace pim {

struct ModuleState {
  // Set by the first Tarn.init before any other step; never cleared.
  bool initOnce = false;
  // The module folder followed by "/tarnrigkit/bin" (host form), set by start-up; also the root
  // folder given to TarnCef_init.
  std::string sdkFolder;
  // The loaded renderer SDK (null until start-up bound it); its presence makes start-up a no-op.
  TarnSdkLoader* sdkLibrary = nullptr;
  // The scene export path (DEV_EXPORT_PATH), empty when none.
  std::string sceneExportPath;
  // The two scene-export compression flags (DEV_EXPORT_COMPRESS), 1 at load.
  int32_t exportCompressFirst = 1;
  int32_t exportCompressSecond = 1;
  // The user-interface flags, 1 at load: show the frame buffer when a render starts, show the
  // progress window when a render starts, let refresh_ui reach the UI.
  uint8_t displayTfb = 1;
  uint8_t progressAtRender = 1;
  uint8_t refreshEnabled = 1;
  // The frame-buffer state was already restored.
  uint8_t tfbStateRestored = 0;
  // The live renderer, null until created (LiveRenderer.h).
  Tarn::TarnRenderer* liveRenderer = nullptr;
  // The progress object, made when the module file is loaded; read by renderer threads (the
  // pointer never changes once set).
  TarnCef::ProgressInfo* progress = nullptr;
};

ModuleState& moduleState();

// The folder of the module's own file (host form), "" when it cannot be found.
std::string moduleFolder();

}  // namespace pim

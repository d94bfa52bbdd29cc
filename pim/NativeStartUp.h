// Start-up of the module's native side: the renderer SDK, the tarncefapi binding, the bridge to the
// UI and the scene-event poller. Runs once on the Ruby thread.
#pragma once

namespace pim {

// Nothing when the SDK is already loaded. Otherwise, in this order: the SDK folder (module folder +
// "/tarnrigkit/bin") becomes the library folder and the working folder; TARN_PATH = the SDK folder;
// the SDK library "TarnSDKLibrary.dll" of that folder is bound into the module's table and its
// frame buffer enabled; tarncefapi of the module folder is bound; TarnCef_setParentWindow with the
// host's main window; TarnCef_init (result not used); the library folder is emptied; the poller is
// made on this thread. The working folder before start-up comes back on every way out, and on a
// failure the library folder too. Failures throw RubyRaise: StandardError "Failed to initialize
// Rigkit" (the loader's text goes to the debugger output) or "Failed to load Kesto API".
void startNativeSide();

// The name tarncefapi gets for the host application.
constexpr const char* kHostApplicationName = "Tarn 3.4 for SketchUp";

}  // namespace pim

// Start-up of the renderer SDK inside tarncefapi.
#pragma once

#include "rendersdk/TarnSdkLoader.h"

#include <string>

// The file name of the library in the root folder.
constexpr const char* kSdkLibraryFileName = "TarnSDKLibrary.dll";

// Starts the SDK once per process: sets TARN_PATH to the root, loads root + "/" +
// "TarnSDKLibrary.dll" (joined without a check, so a root ending in a separator gives two), enables
// the frame buffer, keeps the loader for the rest of the process, then makes and releases one test
// renderer. True at once when the process's loader exists (also after a refused test renderer).
// A failure of the binding writes its message and "\r\n" to the debugger output and gives false;
// other exceptions pass to the caller. The process's current folder is never changed: the library
// is loaded by its path.
bool startSdk(const std::string& rootFolder);

// The process's loader, null until a startSdk bound the library. Never freed.
TarnSdkLoader* processSdkLoader();

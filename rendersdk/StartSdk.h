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

// The process's loader, null until a startSdk bound the library and again after freeSdkLibrary.
TarnSdkLoader* processSdkLoader();

// Frees the library of the process's loader and the loader itself (TarnCef_shutdown), so that the
// loader is gone; nothing without a loader. The entry table keeps its pointers, which nothing may
// call afterwards: the caller has released every renderer and stopped every user of the SDK first.
// A later startSdk loads the library again.
void freeSdkLibrary();

// Loading the renderer SDK library and binding its entry points into TarnSdkApi.
#pragma once

#include <string>

// The loaded library: its module handle and the text of the last failure.
struct TarnSdkLoader {
  void* module = nullptr;
  std::string lastError;
};

// Loads the library at the path ("TarnSDKLibrary.dll" through the system's library search for
// null) into the loader and binds every entry of TarnSdkApi by name, in list order. Throws
// Tarn::InitErr:
// - "Cannot load Tarn SDK Library file. [<system text>]" when the library does not load;
// - "Cannot find <name> in library. [<system text>]" for the first name the library lacks; the
//   entries before it keep their values and the library stays loaded.
// The loader's lastError holds the same text.
void loadSdkLibrary(TarnSdkLoader& loader, const char* path);

// The handles the C interface gave a host and that the host has not deleted yet.
//
// A host may pass a handle it already deleted (a second delete, a use after the delete) or a
// pointer that never was a handle of that family. Every export checks its handles here before it
// touches them: an unknown handle gives the export's failure value, like a null one, and a second
// delete does nothing. An address is reused only by a later handle, which is then a live handle in
// its own right.
#pragma once

#include "TarnCef.h"

namespace TarnCef {

enum class HandleFamily : unsigned char {
  String,
  StringList,
  StringMap,
  SceneIterator,
  ParamIterator,
};

// Records a new handle of the family; throws std::bad_alloc when it cannot.
void enlistHandle(const void* handle, HandleFamily family);
// True when the handle was enlisted in the family and not retired since; false for null.
bool isLiveHandle(const void* handle, HandleFamily family) noexcept;
// Removes a live handle of the family and answers true (the caller then frees it); false, nothing
// changed, for any other pointer.
bool retireHandle(const void* handle, HandleFamily family) noexcept;

inline bool liveHandle(TarnCefString h) { return isLiveHandle(h, HandleFamily::String); }
inline bool liveHandle(TarnCefStringList h) { return isLiveHandle(h, HandleFamily::StringList); }
inline bool liveHandle(TarnCefStringMap h) { return isLiveHandle(h, HandleFamily::StringMap); }
inline bool liveHandle(TarnCefSceneIterator h) {
  return isLiveHandle(h, HandleFamily::SceneIterator);
}
inline bool liveHandle(TarnCefParamIterator h) {
  return isLiveHandle(h, HandleFamily::ParamIterator);
}

inline bool retire(TarnCefString h) { return retireHandle(h, HandleFamily::String); }
inline bool retire(TarnCefStringList h) { return retireHandle(h, HandleFamily::StringList); }
inline bool retire(TarnCefStringMap h) { return retireHandle(h, HandleFamily::StringMap); }
inline bool retire(TarnCefSceneIterator h) { return retireHandle(h, HandleFamily::SceneIterator); }
inline bool retire(TarnCefParamIterator h) { return retireHandle(h, HandleFamily::ParamIterator); }

// Enlists the new handle and gives it back; frees it (and throws) when it cannot be enlisted.
template <class Data>
Data* enlisted(Data* handle, HandleFamily family) {
  try {
    enlistHandle(handle, family);
  } catch (...) {
    delete handle;
    throw;
  }
  return handle;
}

}  // namespace TarnCef

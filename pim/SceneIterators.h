// Owners of one tarncefapi handle each (a scene iterator, a parameter iterator, a string map): the
// handle is deleted when the owner goes out of scope, also when an exception passes. A scene
// iterator holds its scene's lock until it is deleted.
//
// SceneLock holds a scene's lock for its scope. A plugin pointer that a look-up gives (by name, or
// the plugin a call made) stays valid only while the plugin is in the scene: the UI's bridge
// deletes and renames plugins on its own thread under the same lock, so the module holds the lock
// from the look-up to the last use of the pointer. The lock is re-entrant (scene calls made under
// it on the same thread take it again). It is released before the host's event handlers are
// called (TarnCef_handlerCall*), which may run Ruby callbacks, and before any other call into Ruby
// (a block, a conversion's to_s): another Ruby thread that the interpreter switches to meanwhile
// would wait for the scene's lock while it holds the interpreter, and this thread would never get
// the interpreter back to leave the lock.
#pragma once

#include "pim/TarnCefApi.h"

namespace pim {

template <class Handle, void (*Delete)(Handle)>
class HandleOwner {
 public:
  explicit HandleOwner(Handle handle) : handle_(handle) {}
  ~HandleOwner() {
    if (handle_) Delete(handle_);
  }
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  Handle get() const { return handle_; }

 private:
  Handle handle_;
};

namespace detail {
inline void deleteSceneIterator(TarnCefSceneIterator it) {
  TarnCefApi.TarnCef_sceneIteratorDelete(it);
}
inline void deleteParamIterator(TarnCefParamIterator it) {
  TarnCefApi.TarnCef_paramIteratorDelete(it);
}
inline void deleteStringMap(TarnCefStringMap map) { TarnCefApi.TarnCef_stringMapDelete(map); }
}  // namespace detail

using SceneIteratorHolder = HandleOwner<TarnCefSceneIterator, &detail::deleteSceneIterator>;
using ParamIteratorHolder = HandleOwner<TarnCefParamIterator, &detail::deleteParamIterator>;
using StringMapHolder = HandleOwner<TarnCefStringMap, &detail::deleteStringMap>;

class SceneLock {
 public:
  // A null scene holds nothing.
  explicit SceneLock(TarnCefScene* scene) : scene_(scene) {
    if (scene_) TarnCefApi.TarnCef_sceneLock(scene_);
  }
  ~SceneLock() {
    if (scene_) TarnCefApi.TarnCef_sceneUnlock(scene_);
  }
  SceneLock(const SceneLock&) = delete;
  SceneLock& operator=(const SceneLock&) = delete;

 private:
  TarnCefScene* scene_;
};

}  // namespace pim

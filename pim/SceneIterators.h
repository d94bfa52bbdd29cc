// Owners of one tarncefapi handle each (a scene iterator, a parameter iterator, a string map): the
// handle is deleted when the owner goes out of scope, also when an exception passes. A scene
// iterator holds its scene's lock until it is deleted.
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

}  // namespace pim

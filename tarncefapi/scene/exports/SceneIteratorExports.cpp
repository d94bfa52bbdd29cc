// Scene iterators of the C interface: the plugins of a scene in name order, under the scene's lock
// for the iterator's whole life.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/Scene.h"

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

TarnCefSceneIterator newSceneIterator(TarnCef::PluginContainer& container, bool atEnd) {
  auto* it = new TarnCefSceneIteratorData(container);
  it->position = atEnd ? it->plugins().end() : it->plugins().begin();
  return it;
}

bool atEnd(TarnCefSceneIterator it) {
  return !it->holder.container() || it->position == it->plugins().end();
}

}  // namespace

extern "C" {

TarnCefSceneIterator TarnCef_sceneBegin(TarnCefScene* scene) noexcept {
  if (!scene) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr},
                    [&] { return newSceneIterator(*scene, false); });
}

TarnCefSceneIterator TarnCef_sceneEnd(TarnCefScene* scene) noexcept {
  if (!scene) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr},
                    [&] { return newSceneIterator(*scene, true); });
}

void TarnCef_sceneIteratorNext(TarnCefSceneIterator it) noexcept {
  if (it && !atEnd(it)) ++it->position;
}

TarnCefPlugin* TarnCef_sceneIteratorDeref(TarnCefSceneIterator it) noexcept {
  if (!it || atEnd(it)) return nullptr;
  return it->position->second.get();
}

TarnCefBool TarnCef_sceneIteratorIsEqual(TarnCefSceneIterator a, TarnCefSceneIterator b) noexcept {
  if (!a || !b) return 1;
  return cBool(a->holder.container() == b->holder.container() && a->position == b->position);
}

TarnCefSceneIterator TarnCef_sceneIteratorCopy(TarnCefSceneIterator it) noexcept {
  if (!it || !it->holder.container()) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr}, [&] {
    auto* copy = new TarnCefSceneIteratorData(*it->holder.container());
    copy->position = it->position;
    return copy;
  });
}

void TarnCef_sceneIteratorDelete(TarnCefSceneIterator it) noexcept {
  if (!it) return;
  it->holder.release();
  delete it;
}

}  // extern "C"

// Parameter iterators of the C interface: the parameters or the user data of one plugin in key
// order, under the lock of the plugin's scene for the iterator's whole life.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/PluginKeeper.h"
#include "scene/exports/SceneKeeper.h"

#include "scene/Scene.h"

#include <memory>

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

// Null unless the plugin belongs to the scene: the iterator reads the plugin's maps under that
// scene's lock, which guards only the scene's own plugins.
TarnCefParamIterator newParamIterator(const char* exportName, TarnCefScene* scene,
                                      TarnCefPlugin* plugin, bool userData, bool atEnd) {
  const TarnCef::SceneKeeper keeper(scene);
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!keeper || !pluginKept) return nullptr;
  return exportCall(exportName, TarnCefParamIterator{nullptr}, [&] {
    auto it = std::make_unique<TarnCefParamIteratorData>(*scene, *plugin, userData);
    if (plugin->owner() != scene) return TarnCefParamIterator{nullptr};
    const auto& map = it->readMap();
    it->position = atEnd ? map.end() : map.begin();
    return TarnCef::enlisted(it.release(), TarnCef::HandleFamily::ParamIterator);
  });
}

// Notes the calling thread as the iterator's user first.
bool atEnd(TarnCefParamIterator it) {
  return !it->holder.use() || it->position == it->readMap().end();
}

}  // namespace

extern "C" {

TarnCefParamIterator TarnCef_pluginBeginParams(TarnCefScene* scene,
                                               TarnCefPlugin* plugin) noexcept {
  return newParamIterator(__func__, scene, plugin, false, false);
}

TarnCefParamIterator TarnCef_pluginEndParams(TarnCefScene* scene, TarnCefPlugin* plugin) noexcept {
  return newParamIterator(__func__, scene, plugin, false, true);
}

TarnCefParamIterator TarnCef_pluginBeginUserData(TarnCefScene* scene,
                                                 TarnCefPlugin* plugin) noexcept {
  return newParamIterator(__func__, scene, plugin, true, false);
}

TarnCefParamIterator TarnCef_pluginEndUserData(TarnCefScene* scene,
                                               TarnCefPlugin* plugin) noexcept {
  return newParamIterator(__func__, scene, plugin, true, true);
}

void TarnCef_paramIteratorNext(TarnCefParamIterator it) noexcept {
  if (TarnCef::liveHandle(it) && !atEnd(it)) ++it->position;
}

TarnCefString TarnCef_paramIteratorGetName(TarnCefParamIterator it, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(it) || !TarnCef::liveHandle(out) || atEnd(it)) return out;
  return exportCall(__func__, out, [&] {
    out->text = it->position->first;
    return out;
  });
}

TarnCefString TarnCef_paramIteratorGetValue(TarnCefParamIterator it, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(it) || !TarnCef::liveHandle(out) || atEnd(it)) return out;
  return exportCall(__func__, out, [&] {
    out->text = it->position->second;
    return out;
  });
}

void TarnCef_paramIteratorSetValue(TarnCefParamIterator it, const char* value) noexcept {
  if (!TarnCef::liveHandle(it) || !value || atEnd(it)) return;
  exportCall(__func__, [&] {
    // The empty erase turns the read position into a writable one of the same entry.
    TarnCef::TextMap& map = it->writeMap();
    map.erase(it->position, it->position)->second = value;
  });
}

TarnCefBool TarnCef_paramIteratorIsEqual(TarnCefParamIterator a, TarnCefParamIterator b) noexcept {
  if (!TarnCef::liveHandle(a) || !TarnCef::liveHandle(b)) return 1;
  a->holder.use();
  b->holder.use();
  return cBool(a->plugin == b->plugin && a->userData == b->userData && a->position == b->position);
}

TarnCefParamIterator TarnCef_paramIteratorCopy(TarnCefParamIterator it) noexcept {
  if (!TarnCef::liveHandle(it) || !it->holder.use()) return nullptr;
  return exportCall(__func__, TarnCefParamIterator{nullptr}, [&] {
    // The copy's level stands on the original's: no wait, also on a thread it was handed to.
    auto* copy = new TarnCefParamIteratorData(TarnCef::HandleLockHolder::BesideHeld{}, *it);
    return TarnCef::enlisted(copy, TarnCef::HandleFamily::ParamIterator);
  });
}

void TarnCef_paramIteratorDelete(TarnCefParamIterator it) noexcept {
  if (!TarnCef::retire(it)) return;
  it->holder.release();
  delete it;
}

}  // extern "C"

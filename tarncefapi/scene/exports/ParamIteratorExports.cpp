// Parameter iterators of the C interface: the parameters or the user data of one plugin in key
// order, under the lock of the plugin's scene for the iterator's whole life. Each call on an
// iterator enters the lock through it (HoldUse).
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
    const TarnCef::HoldUse use(it->holder);
    if (!use || plugin->owner() != scene) return TarnCefParamIterator{nullptr};
    const auto& map = it->readMap();
    it->position = atEnd ? map.end() : map.begin();
    return TarnCef::enlisted(it.release(), TarnCef::HandleFamily::ParamIterator);
  });
}

// Inside the lock entered through the iterator, or with its level given back.
bool atEnd(TarnCefParamIterator it) {
  return !it->holder.container() || it->position == it->readMap().end();
}

// Whether the iterator stands past its end: past the last entry, or given back (its level went
// with its last user's end, or a forked child lost the lock), which leaves it nowhere else.
bool pastItsEnd(TarnCefParamIterator it) {
  const TarnCef::HoldUse use(it->holder);
  return !use || atEnd(it);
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
  if (!TarnCef::liveHandle(it)) return;
  const TarnCef::HoldUse use(it->holder);
  if (use && !atEnd(it)) ++it->position;
}

TarnCefString TarnCef_paramIteratorGetName(TarnCefParamIterator it, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(it) || !TarnCef::liveHandle(out)) return out;
  const TarnCef::HoldUse use(it->holder);
  if (!use || atEnd(it)) return out;
  return exportCall(__func__, out, [&] {
    out->text = it->position->first;
    return out;
  });
}

TarnCefString TarnCef_paramIteratorGetValue(TarnCefParamIterator it, TarnCefString out) noexcept {
  if (!TarnCef::liveHandle(it) || !TarnCef::liveHandle(out)) return out;
  const TarnCef::HoldUse use(it->holder);
  if (!use || atEnd(it)) return out;
  return exportCall(__func__, out, [&] {
    out->text = it->position->second;
    return out;
  });
}

void TarnCef_paramIteratorSetValue(TarnCefParamIterator it, const char* value) noexcept {
  if (!TarnCef::liveHandle(it) || !value) return;
  const TarnCef::HoldUse use(it->holder);
  if (!use || atEnd(it)) return;
  exportCall(__func__, [&] {
    // The empty erase turns the read position into a writable one of the same entry.
    TarnCef::TextMap& map = it->writeMap();
    map.erase(it->position, it->position)->second = value;
  });
}

TarnCefBool TarnCef_paramIteratorIsEqual(TarnCefParamIterator a, TarnCefParamIterator b) noexcept {
  if (!TarnCef::liveHandle(a) || !TarnCef::liveHandle(b)) return 1;
  if (a->holder.madeFor() == b->holder.madeFor()) {
    // One lock, entered once more at once for the second.
    const TarnCef::HoldUse useA(a->holder);
    const TarnCef::HoldUse useB(b->holder);
    if (useA && useB) {
      return cBool(a->plugin == b->plugin && a->userData == b->userData &&
                   a->position == b->position);
    }
  }
  // An iterator that was given back stands past its end, the one place left to it: it equals every
  // iterator past its end, so that a walk bounded by it ends. (Live iterators of two maps never
  // stand at one position.) Each is looked at on its own, never inside two scenes' locks at once.
  const bool givenBack = a->holder.givenBack() || b->holder.givenBack();
  return cBool(givenBack && pastItsEnd(a) && pastItsEnd(b));
}

TarnCefParamIterator TarnCef_paramIteratorCopy(TarnCefParamIterator it) noexcept {
  if (!TarnCef::liveHandle(it)) return nullptr;
  const TarnCef::HoldUse use(it->holder);
  if (!use) return nullptr;
  return exportCall(__func__, TarnCefParamIterator{nullptr}, [&] {
    // Made inside the lock (entered through the original): its level is kept at once, also on a
    // thread the original was handed to.
    auto* copy = new TarnCefParamIteratorData(*use.container(), *it);
    return TarnCef::enlisted(copy, TarnCef::HandleFamily::ParamIterator);
  });
}

void TarnCef_paramIteratorDelete(TarnCefParamIterator it) noexcept {
  if (!TarnCef::retire(it)) return;
  it->holder.release();
  delete it;
}

}  // extern "C"

// Scene iterators of the C interface: the plugins of a scene in name order, under the scene's lock
// for the iterator's whole life.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/Scene.h"

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

// The plugin at the position becomes the iterator's own, past the plugins renamed away from under
// it; the removals counted so far are seen.
void standAt(TarnCefSceneIterator it,
             TarnCef::PluginContainer::PluginMap::const_iterator position) {
  const auto end = it->plugins().end();
  while (position != end && it->renamedAway.count(position->second.get()) != 0) ++position;
  it->position = position;
  if (position == end) {
    it->current = TarnCef::PluginRef();
    it->currentName.clear();
  } else {
    it->current = position->second;
    it->currentName = position->first;
  }
  it->removalsSeen = it->holder.container()->entryRemovals(it->holder.guard());
  it->onRemoved = false;
}

// After entries left the map, the position may name a freed entry: it is found again under the
// name the iterator found its plugin at, when the scene still holds the plugin there, else just
// after that name (a plugin renamed meanwhile is remembered, so that the walk skips it later).
void refresh(TarnCefSceneIterator it) {
  const TarnCef::PluginContainer* container = it->holder.container();
  if (!container) return;
  const uint64_t removals = container->entryRemovals(it->holder.guard());
  if (removals == it->removalsSeen) return;
  it->removalsSeen = removals;
  const auto& plugins = it->plugins();
  if (!it->current) {
    it->position = plugins.end();
    return;
  }
  const TarnCef::CriticalSectionLock& held = it->holder.guard();
  const auto entry = container->findEntry(held, it->currentName);
  if (entry != plugins.end() && entry->second == it->current) {
    it->position = entry;
    it->onRemoved = false;
    it->renamedAway.erase(it->current.get());
    return;
  }
  const auto moved = container->findEntry(held, it->current->name());
  if (moved != plugins.end() && moved->second == it->current)
    it->renamedAway.emplace(it->current.get(), it->current);
  it->position = plugins.upper_bound(it->currentName);
  it->onRemoved = true;
}

TarnCefSceneIterator newSceneIterator(TarnCef::PluginContainer& container, bool atEnd) {
  auto* it = new TarnCefSceneIteratorData(container);
  standAt(it, atEnd ? it->plugins().end() : it->plugins().begin());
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
  if (!it || !it->holder.container()) return;
  refresh(it);
  if (it->onRemoved) {
    standAt(it, it->position);
  } else if (!atEnd(it)) {
    standAt(it, std::next(it->position));
  }
}

TarnCefPlugin* TarnCef_sceneIteratorDeref(TarnCefSceneIterator it) noexcept {
  if (!it || !it->holder.container()) return nullptr;
  refresh(it);
  if (it->onRemoved || atEnd(it)) return nullptr;
  return it->position->second.get();
}

TarnCefBool TarnCef_sceneIteratorIsEqual(TarnCefSceneIterator a, TarnCefSceneIterator b) noexcept {
  if (!a || !b) return 1;
  refresh(a);
  refresh(b);
  return cBool(a->holder.container() == b->holder.container() && a->position == b->position &&
               a->onRemoved == b->onRemoved);
}

TarnCefSceneIterator TarnCef_sceneIteratorCopy(TarnCefSceneIterator it) noexcept {
  if (!it || !it->holder.container()) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr}, [&] {
    auto* copy = new TarnCefSceneIteratorData(*it->holder.container());
    copy->position = it->position;
    copy->current = it->current;
    copy->currentName = it->currentName;
    copy->renamedAway = it->renamedAway;
    copy->removalsSeen = it->removalsSeen;
    copy->onRemoved = it->onRemoved;
    return copy;
  });
}

void TarnCef_sceneIteratorDelete(TarnCefSceneIterator it) noexcept {
  if (!it) return;
  it->holder.release();
  delete it;
}

}  // extern "C"

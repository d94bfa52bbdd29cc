// Scene iterators of the C interface: the plugins of a scene in name order, under the scene's lock
// for the iterator's whole life. Each call on an iterator enters the lock through it (HoldUse); the
// helpers below run inside.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/SceneKeeper.h"

#include "scene/Scene.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

using TarnCef::cBool;
using TarnCef::exportCall;

namespace {

using TarnCef::CriticalSectionLock;
using TarnCef::Plugin;
using TarnCef::PluginContainer;
using TarnCef::PluginRef;

// Whether the scene holds the record under the name.
bool holdsAt(const PluginContainer& container, const CriticalSectionLock& held,
             const std::string& name, const Plugin* record) {
  const auto entry = container.findEntry(held, name);
  return entry != container.plugins(held).end() && entry->second.get() == record;
}

// Whether the walk has passed the name (it is not after resumeAfter in the map's order).
bool passed(TarnCefSceneIterator it, const std::string& name) {
  return !it->plugins().key_comp()(it->resumeAfter, name);
}

// The plugin at the position becomes the iterator's own, past the plugins renamed away from under
// it; the removals counted so far are seen, and no detour is left.
void standAt(TarnCefSceneIterator it, PluginContainer::PluginMap::const_iterator position) {
  const auto end = it->plugins().end();
  while (position != end && it->renamedAway.count(position->second.get()) != 0) ++position;
  it->position = position;
  if (position == end) {
    it->current = PluginRef();
    it->currentName.clear();
  } else {
    it->current = position->second;
    it->currentName = position->first;
  }
  it->removalsSeen = it->holder.container()->entryRemovals(it->holder.guard());
  it->onRemoved = false;
  it->onDetour = false;
  it->detour.clear();
  it->detourNext = 0;
  it->resumeAfter.clear();
}

// From a plugin that left its place or from one of the detour: the next plugin of the detour that
// is still in the scene at a name the walk has passed (one renamed since to a later name is met by
// the walk), else the first plugin after resumeAfter.
void goOn(TarnCefSceneIterator it) {
  const PluginContainer& container = *it->holder.container();
  const CriticalSectionLock& held = it->holder.guard();
  while (it->detourNext < it->detour.size()) {
    const PluginRef& next = it->detour[it->detourNext++];
    if (!holdsAt(container, held, next->name(), next.get()) || !passed(it, next->name())) continue;
    it->current = next;
    it->currentName = next->name();
    it->position = it->plugins().end();
    it->removalsSeen = container.entryRemovals(held);
    it->onRemoved = false;
    it->onDetour = true;
    return;
  }
  standAt(it, it->plugins().upper_bound(it->resumeAfter));
}

// The iterator's plugin was renamed: its children moved with it, and those now at names the walk
// has passed join the detour (those renamed before the iterator last looked were where they are
// then, and the walk saw them or meets them). The detour stays in name order, each record once.
void oweMovedChildren(TarnCefSceneIterator it, uint64_t renamedAfter) {
  const auto& plugins = it->plugins();
  const std::string prefix = it->current->name() + "/";
  std::vector<PluginRef> detour(it->detour.begin() + static_cast<ptrdiff_t>(it->detourNext),
                                it->detour.end());
  std::unordered_set<const Plugin*> owed;
  for (const PluginRef& record : detour) owed.insert(record.get());
  const size_t before = detour.size();
  for (auto child = plugins.lower_bound(prefix);
       child != plugins.end() && child->first.compare(0, prefix.size(), prefix) == 0 &&
       passed(it, child->first);
       ++child) {
    if (child->second->renamedAt() > renamedAfter && owed.insert(child->second.get()).second)
      detour.push_back(child->second);
  }
  if (detour.size() == before) return;
  const auto order = plugins.key_comp();
  std::stable_sort(detour.begin(), detour.end(), [&](const PluginRef& a, const PluginRef& b) {
    return order(a->name(), b->name());
  });
  it->detour = std::move(detour);
  it->detourNext = 0;
}

// After entries left the map, the position may name a freed entry: it is found again under the
// name the iterator found its plugin at, when the scene still holds the plugin there. Otherwise
// the iterator stands where that name was: a plugin renamed meanwhile is remembered, so that the
// walk skips it later, and its children that moved behind the walk are owed a visit.
void refresh(TarnCefSceneIterator it) {
  const PluginContainer* container = it->holder.container();
  if (!container) return;
  const CriticalSectionLock& held = it->holder.guard();
  const uint64_t removals = container->entryRemovals(held);
  if (removals == it->removalsSeen) return;
  const uint64_t renamedAfter = it->removalsSeen;
  it->removalsSeen = removals;
  const auto& plugins = it->plugins();
  if (!it->current) {
    it->position = plugins.end();
    return;
  }
  if (holdsAt(*container, held, it->currentName, it->current.get())) {
    it->onRemoved = false;
    it->renamedAway.erase(it->current.get());
    if (!it->onDetour) {
      it->position = container->findEntry(held, it->currentName);
      it->detour.clear();
      it->detourNext = 0;
    }
    return;
  }
  if (!it->onDetour) {
    it->resumeAfter = it->currentName;
    it->position = plugins.upper_bound(it->currentName);
  }
  it->onRemoved = true;
  if (holdsAt(*container, held, it->current->name(), it->current.get())) {
    if (!passed(it, it->current->name())) it->renamedAway.emplace(it->current.get(), it->current);
    oweMovedChildren(it, renamedAfter);
  }
}

TarnCefSceneIterator newSceneIterator(PluginContainer& container, bool atEnd) {
  std::unique_ptr<TarnCefSceneIteratorData> it(new TarnCefSceneIteratorData(container));
  const TarnCef::HoldUse use(it->holder);
  if (!use) return nullptr;
  standAt(it.get(), atEnd ? it->plugins().end() : it->plugins().begin());
  return TarnCef::enlisted(it.release(), TarnCef::HandleFamily::SceneIterator);
}

bool atEnd(TarnCefSceneIterator it) {
  return !it->holder.container() || (!it->onDetour && it->position == it->plugins().end());
}

// Whether the iterator stands past its end: past the last plugin, or given back (its level went
// with its last user's end, or a forked child lost the lock), which leaves it nowhere else.
bool pastItsEnd(TarnCefSceneIterator it) {
  const TarnCef::HoldUse use(it->holder);
  if (!use) return true;
  refresh(it);
  return !it->onRemoved && atEnd(it);
}

}  // namespace

extern "C" {

TarnCefSceneIterator TarnCef_sceneBegin(TarnCefScene* scene) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr},
                    [&] { return newSceneIterator(*scene, false); });
}

TarnCefSceneIterator TarnCef_sceneEnd(TarnCefScene* scene) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr},
                    [&] { return newSceneIterator(*scene, true); });
}

void TarnCef_sceneIteratorNext(TarnCefSceneIterator it) noexcept {
  if (!TarnCef::liveHandle(it)) return;
  const TarnCef::HoldUse use(it->holder);
  if (!use) return;
  refresh(it);
  if (it->onRemoved || it->onDetour) {
    goOn(it);
  } else if (!atEnd(it)) {
    standAt(it, std::next(it->position));
  }
}

TarnCefPlugin* TarnCef_sceneIteratorDeref(TarnCefSceneIterator it) noexcept {
  if (!TarnCef::liveHandle(it)) return nullptr;
  const TarnCef::HoldUse use(it->holder);
  if (!use) return nullptr;
  refresh(it);
  if (it->onRemoved || atEnd(it)) return nullptr;
  return it->current.get();
}

TarnCefBool TarnCef_sceneIteratorIsEqual(TarnCefSceneIterator a, TarnCefSceneIterator b) noexcept {
  if (!TarnCef::liveHandle(a) || !TarnCef::liveHandle(b)) return 1;
  if (a->holder.madeFor() == b->holder.madeFor()) {
    // One lock, entered once more at once for the second.
    const TarnCef::HoldUse useA(a->holder);
    const TarnCef::HoldUse useB(b->holder);
    if (useA && useB) {
      refresh(a);
      refresh(b);
      return cBool(a->onRemoved == b->onRemoved && a->onDetour == b->onDetour &&
                   (a->onDetour ? a->current == b->current : a->position == b->position));
    }
  }
  // An iterator that was given back stands past its end, the one place left to it: it equals every
  // iterator past its end, so that a walk bounded by it ends. (Live iterators of two scenes never
  // stand at one position.) Each is looked at on its own, never inside two scenes' locks at once.
  const bool givenBack = a->holder.givenBack() || b->holder.givenBack();
  return cBool(givenBack && pastItsEnd(a) && pastItsEnd(b));
}

TarnCefSceneIterator TarnCef_sceneIteratorCopy(TarnCefSceneIterator it) noexcept {
  if (!TarnCef::liveHandle(it)) return nullptr;
  const TarnCef::HoldUse use(it->holder);
  if (!use) return nullptr;
  return exportCall(__func__, TarnCefSceneIterator{nullptr}, [&] {
    // Made inside the lock (entered through the original): its level is kept at once, also on a
    // thread the original was handed to.
    std::unique_ptr<TarnCefSceneIteratorData> copy(new TarnCefSceneIteratorData(*use.container()));
    copy->position = it->position;
    copy->current = it->current;
    copy->currentName = it->currentName;
    copy->renamedAway = it->renamedAway;
    copy->detour = it->detour;
    copy->detourNext = it->detourNext;
    copy->resumeAfter = it->resumeAfter;
    copy->onDetour = it->onDetour;
    copy->removalsSeen = it->removalsSeen;
    copy->onRemoved = it->onRemoved;
    return TarnCef::enlisted(copy.release(), TarnCef::HandleFamily::SceneIterator);
  });
}

void TarnCef_sceneIteratorDelete(TarnCefSceneIterator it) noexcept {
  if (!TarnCef::retire(it)) return;
  it->holder.release();
  delete it;
}

}  // extern "C"

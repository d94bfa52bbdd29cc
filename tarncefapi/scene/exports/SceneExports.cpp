// Scene exports of the C interface: scenes of the scene manager, their locks, and the plugins of a
// scene (create, find, delete, rename, unique names, duplicates, lookups by type and dependency).
#include "scene/exports/ExportCall.h"
#include "scene/exports/ContainerLockHolder.h"
#include "scene/exports/HandleObjects.h"

#include "scene/DebugOutput.h"
#include "scene/PluginNames.h"
#include "scene/SceneManager.h"
#include "scene/UniqueNames.h"
#include "scene/exports/SceneKeeper.h"

#include <thread>
#include <unordered_map>

using TarnCef::cBool;
using TarnCef::ContainerLockHolder;
using TarnCef::exportCall;
using TarnCef::getSceneManager;
using TarnCef::SceneKeeper;

namespace {

// Appends the names of the plugins, all or none; the caller holds the container's lock.
void appendNames(const TarnCef::PluginContainer::PluginList& plugins, TarnCefStringList out) {
  std::vector<std::string> names;
  names.reserve(plugins.size());
  for (const TarnCef::Plugin* plugin : plugins) names.push_back(plugin->name());
  out->items.reserve(out->items.size() + names.size());
  for (auto& name : names) out->items.push_back(std::move(name));
}

// A failed export that was given a plugin name that is not UTF-8 (which names nothing) says so on
// the debugger output: "<export>: the name is not UTF-8".
void reportNameNotUtf8(const char* exportName, const char* name) {
  if (TarnCef::isPlainPluginName(name) || TarnCef::utf8ToCodePoints(name)) return;
  try {
    TarnCef::debugOutput(std::string(exportName) + ": the name is not UTF-8");
  } catch (...) {
    // Out of memory while reporting: the failure value alone must do.
  }
}

// The levels of each scene's lock that this thread keeps with TarnCef_sceneLock (between its calls,
// CountedLock::keep) and has not given back yet, each scene kept alive while its lock is held (a
// host may delete a scene it has locked, and unlock it afterwards). A thread that ends still
// holding some gives them back as it ends, with a line on the debugger output: the lock would
// otherwise stay taken for good, and every other thread that touches the scene would wait for ever.
class HostLockLevels {
 public:
  struct Held {
    TarnCef::SceneRef scene;
    unsigned levels = 0;
  };

  HostLockLevels() = default;
  HostLockLevels(const HostLockLevels&) = delete;
  HostLockLevels& operator=(const HostLockLevels&) = delete;
  ~HostLockLevels() {
    if (held_.empty()) return;
    TarnCef::debugOutput(
        "TarnCef_sceneLock: a thread ended holding scene locks; they are released");
    const std::thread::id me = std::this_thread::get_id();
    for (auto& [pointer, entry] : held_) {
      for (; entry.levels > 0; --entry.levels) entry.scene->criticalSection().giveBack(me);
    }
  }

  std::unordered_map<const TarnCefScene*, Held>& held() { return held_; }

 private:
  std::unordered_map<const TarnCefScene*, Held> held_;
};

std::unordered_map<const TarnCefScene*, HostLockLevels::Held>& hostLockLevels() {
  thread_local HostLockLevels levels;
  return levels.held();
}

}  // namespace

extern "C" {

// ---- scenes ------------------------------------------------------------------------------------

TarnCefScene* TarnCef_sceneNew(const char* name, TarnCefBool makeActive) noexcept {
  if (!name) return nullptr;
  return exportCall(__func__, static_cast<TarnCefScene*>(nullptr),
                    [&] { return getSceneManager().newScene(name, makeActive != 0); });
}

TarnCefScene* TarnCef_sceneGet(const char* name) noexcept {
  if (!name) return nullptr;
  return exportCall(__func__, static_cast<TarnCefScene*>(nullptr),
                    [&] { return getSceneManager().get(name); });
}

TarnCefScene* TarnCef_sceneGetActive(void) noexcept {
  return exportCall(__func__, static_cast<TarnCefScene*>(nullptr),
                    [] { return getSceneManager().getActive(); });
}

// A host may still hold a scene it deleted: the pointer is looked up among the registered scenes
// before anything of the scene is read.
TarnCefBool TarnCef_sceneSetActive(TarnCefScene* scene) noexcept {
  if (!scene) return 0;
  return exportCall(__func__, TarnCefBool{0},
                    [&] { return cBool(getSceneManager().setActiveScene(scene)); });
}

TarnCefBool TarnCef_sceneDelete(TarnCefScene* scene) noexcept {
  if (!scene) return 0;
  return exportCall(__func__, TarnCefBool{0},
                    [&] { return cBool(getSceneManager().deleteRegisteredScene(scene)); });
}

void TarnCef_sceneLock(TarnCefScene* scene) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper) return;
  exportCall(__func__, [&] {
    auto& levels = hostLockLevels();
    auto& held = levels[scene];  // made before the lock is taken: it may throw
    try {
      scene->criticalSection().keep();
    } catch (...) {
      // Not taken (a forked child lost the lock): no level is left to give back.
      if (held.levels == 0) levels.erase(scene);
      throw;
    }
    if (held.levels++ == 0) held.scene = scene;
  });
}

// An unlock without a lock of this thread's before it does nothing: it would leave a level that a
// scene iterator or an operation of this thread holds, and let other threads change the scene
// under them.
void TarnCef_sceneUnlock(TarnCefScene* scene) noexcept {
  if (!scene) return;
  auto& levels = hostLockLevels();
  const auto held = levels.find(scene);
  if (held == levels.end()) {
    TarnCef::debugOutput("TarnCef_sceneUnlock: the scene was not locked by this thread");
    return;
  }
  // The entry keeps the scene alive until its last level is given back.
  const TarnCef::SceneRef kept = held->second.scene;
  if (--held->second.levels == 0) levels.erase(held);
  kept->criticalSection().giveBack(std::this_thread::get_id());
}

void TarnCef_sceneClear(TarnCefScene* scene) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper) return;
  exportCall(__func__, [&] { scene->clear(); });
}

// ---- plugins of a scene ------------------------------------------------------------------------

TarnCefPlugin* TarnCef_sceneNewPlugin(TarnCefScene* scene, const char* name, const char* className,
                                      TarnCefBool noExport) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !name || !className) return nullptr;
  TarnCefPlugin* made =
      exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&]() -> TarnCefPlugin* {
        std::string created;
        if (!scene->createPlugin(className, name, created, noExport != 0, true, false))
          return nullptr;
        if (keeper.lastHolder()) return nullptr;
        return scene->getPlugin(created);
      });
  if (!made) reportNameNotUtf8(__func__, name);
  return made;
}

TarnCefPlugin* TarnCef_sceneGetPlugin(TarnCefScene* scene, const char* name) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !name) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr),
                    [&] { return scene->getPlugin(name); });
}

TarnCefBool TarnCef_sceneDeletePlugin(TarnCefScene* scene, const char* name) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !name) return 0;
  return exportCall(__func__, TarnCefBool{0},
                    [&] { return cBool(scene->deletePlugin(name, true, true, true)); });
}

TarnCefBool TarnCef_sceneRenamePlugin(TarnCefScene* scene, const char* oldName,
                                      const char* newName) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !oldName || !newName) return 0;
  const TarnCefBool renamed = exportCall(
      __func__, TarnCefBool{0}, [&] { return cBool(scene->renamePlugin(oldName, newName, true)); });
  if (!renamed) reportNameNotUtf8(__func__, newName);
  return renamed;
}

TarnCefBool TarnCef_sceneGetUniqueName(TarnCefScene* scene, const char* wantedName,
                                       TarnCefString out) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !wantedName || !TarnCef::liveHandle(out)) return 0;
  const TarnCefBool found = exportCall(__func__, TarnCefBool{0}, [&] {
    std::string name;
    if (!TarnCef::getUniqueName(*scene, wantedName, name)) return cBool(false);
    out->text = std::move(name);
    return cBool(true);
  });
  if (!found) reportNameNotUtf8(__func__, wantedName);
  return found;
}

TarnCefBool TarnCef_sceneDuplicatePlugin(TarnCefScene* scene, const char* sourceName,
                                         const char* wantedName, TarnCefString out) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !sourceName || !wantedName || !TarnCef::liveHandle(out)) return 0;
  const TarnCefBool duplicated = exportCall(__func__, TarnCefBool{0}, [&] {
    std::string name;
    if (!scene->duplicatePlugin(sourceName, wantedName, name, true)) return cBool(false);
    out->text = std::move(name);
    return cBool(true);
  });
  if (!duplicated) reportNameNotUtf8(__func__, wantedName);
  return duplicated;
}

TarnCefBool TarnCef_sceneFindPluginsByType(TarnCefScene* scene, const char* type,
                                           TarnCefStringList out) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !type || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    ContainerLockHolder lock(*scene);
    TarnCef::PluginContainer::PluginList found;
    scene->findByType(type, found);
    if (found.empty()) return cBool(false);
    appendNames(found, out);
    return cBool(true);
  });
}

TarnCefBool TarnCef_getPluginChildrenUrls(TarnCefScene* scene, const char* name,
                                          TarnCefStringList out) noexcept {
  const SceneKeeper keeper(scene);
  if (!keeper || !name || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    ContainerLockHolder lock(*scene);
    if (!scene->hasPlugin(name)) return cBool(false);
    TarnCef::PluginContainer::PluginList dependencies;
    scene->getDependencies(name, dependencies);
    appendNames(dependencies, out);
    return cBool(true);
  });
}

}  // extern "C"

// The scenes of the process by name, and the active one.
//
// The manager is shared by the host thread and the UI poll thread, so its map and active scene are
// guarded by a mutex of its own. The C interface hands scenes out as borrowed pointers (get,
// getActive, newScene, getOrCreate); code of the library that works with a scene while another
// thread may delete it takes a counted reference instead (acquire, acquireActive, createScene,
// acquireOrCreate), which keeps the scene alive until released.
//
// The process-wide manager (getSceneManager) is made as the library loads, and every fork waits for
// its mutex first (plat::ForkSafeMutex), so that a forked child never finds the mutex held by a
// thread the child lacks. Scenes are made under the mutex (which takes mutexes a fork waits for
// later), never destroyed under it.
#pragma once

#include "scene/Scene.h"

#include "plat/ForkSafeMutex.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace TarnCef {

class SceneManager {
 public:
  SceneManager();
  // Drops the active scene and every scene.
  virtual ~SceneManager();

  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Borrowed pointers: valid until the scene is deleted from the manager.
  Scene* getActive();
  Scene* get(const std::string& name);
  // Null when a scene of that name exists; otherwise the new scene, made active when asked.
  Scene* newScene(const std::string& name, bool makeActive);
  // The scene of that name, created (not active) when missing; made active when asked.
  Scene* getOrCreate(const std::string& name, bool makeActive);

  // The current active scene is dropped first; a known name becomes active (true), an unknown one
  // leaves no scene active (false).
  bool setActive(const std::string& name);
  // Drops the scene (and the active scene when it has that name); false for an unknown name. The
  // scene is destroyed once no counted reference to it is left.
  bool deleteScene(const std::string& name);

  // setActive and deleteScene for a scene given by a borrowed pointer, which a host may still hold
  // after the scene was deleted: the pointer is compared with the registered scenes and used only
  // when it is one of them. An unregistered pointer acts as an unknown name (setActiveScene drops
  // the active scene and answers false; deleteRegisteredScene answers false).
  bool setActiveScene(const Scene* scene);
  bool deleteRegisteredScene(const Scene* scene);
  void clearAll();

  // Counted references for work that must not lose its scene midway.
  SceneRef acquire(const std::string& name);
  SceneRef acquireActive();
  SceneRef createScene(const std::string& name, bool makeActive);
  SceneRef acquireOrCreate(const std::string& name, bool makeActive);
  // A counted reference to the scene when the manager holds it (compared by address, as a host's
  // pointer); none for a deleted scene, a foreign pointer or null.
  SceneRef acquireRegistered(const Scene* scene);

 private:
  // The map entry of the name, inserted holding no scene when missing. Caller holds the mutex.
  SceneRef& sceneSlot(const std::string& name);
  // Caller holds the mutex; the replaced references are moved into `released` so that they are
  // dropped after the mutex is left.
  SceneRef createLocked(const std::string& name, bool makeActive, std::vector<SceneRef>& released);
  bool setActiveLocked(const std::string& name, std::vector<SceneRef>& released);
  bool deleteLocked(const std::string& name, std::vector<SceneRef>& released);

  plat::ForkSafeMutex mutex_;
  std::map<std::string, SceneRef> scenes_;
  std::unordered_set<const Scene*> registered_;  // the scenes of scenes_, by address
  SceneRef active_;
};

// The process-wide scene manager, made on first use and kept until the process ends (it is never
// destroyed, since the host's other threads may still use scenes while the process exits).
SceneManager& getSceneManager();

}  // namespace TarnCef

/*
 * Keeps three records in step under one mutex: the scenes by name, the set of their addresses, and
 * the active scene. The public methods take the mutex and leave changes to the Locked helpers,
 * which can then be combined without locking twice. References that a change displaces are moved
 * into a local vector declared before the lock guard; locals are destroyed in reverse order, so
 * the mutex is free before a last reference can destroy a scene. Methods returning plain pointers
 * rely on the map's own reference to keep the scene alive.
 */
#include "scene/SceneManager.h"

#include <vector>

namespace TarnCef {

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() { clearAll(); }

SceneRef& SceneManager::sceneSlot(const std::string& name) { return scenes_[name]; }

Scene* SceneManager::getActive() {
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  return active_.get();
}

Scene* SceneManager::get(const std::string& name) {
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  const auto found = scenes_.find(name);
  return found == scenes_.end() ? nullptr : found->second.get();
}

SceneRef SceneManager::acquire(const std::string& name) {
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  const auto found = scenes_.find(name);
  return found == scenes_.end() ? SceneRef() : found->second;
}

SceneRef SceneManager::acquireRegistered(const Scene* scene) {
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  // The pointer serves only as a key here, so one to a scene already destroyed is refused without
  // being read.
  if (!scene || registered_.count(scene) == 0) return SceneRef();
  return SceneRef(const_cast<Scene*>(scene));
}

SceneRef SceneManager::acquireActive() {
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  return active_;
}

// A name already taken gives an empty reference and leaves the active scene as it was, even with
// makeActive set.
SceneRef SceneManager::createLocked(const std::string& name, bool makeActive,
                                    std::vector<SceneRef>& released) {
  if (scenes_.count(name) != 0) return SceneRef();
  // At addresses no scene of the manager had: a host's pointer to a deleted scene stays refused.
  SceneRef scene(new (Scene::FreshAddress{}) Scene(name));
  sceneSlot(name) = scene;
  registered_.insert(scene.get());
  if (makeActive) {
    released.push_back(std::move(active_));
    active_ = scene;
  }
  return scene;
}

bool SceneManager::setActiveLocked(const std::string& name, std::vector<SceneRef>& released) {
  // The old reference goes first, whether or not the name is known. Choosing the scene that is
  // already active is harmless, since the map still holds it while active_ is empty.
  released.push_back(std::move(active_));
  active_.reset();
  const auto found = scenes_.find(name);
  if (found == scenes_.end()) return false;
  active_ = found->second;
  return true;
}

SceneRef SceneManager::createScene(const std::string& name, bool makeActive) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  return createLocked(name, makeActive, released);
}

Scene* SceneManager::newScene(const std::string& name, bool makeActive) {
  // The temporary reference ends with this statement; the pointer outlives it because the map
  // holds the scene too.
  return createScene(name, makeActive).get();
}

SceneRef SceneManager::acquireOrCreate(const std::string& name, bool makeActive) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  SceneRef scene;
  const auto found = scenes_.find(name);
  if (found != scenes_.end()) {
    scene = found->second;
  } else {
    // Created as not active because the step below activates found and new scenes alike.
    scene = createLocked(name, false, released);
  }
  if (makeActive) setActiveLocked(name, released);
  return scene;
}

Scene* SceneManager::getOrCreate(const std::string& name, bool makeActive) {
  return acquireOrCreate(name, makeActive).get();
}

bool SceneManager::setActive(const std::string& name) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  return setActiveLocked(name, released);
}

bool SceneManager::deleteScene(const std::string& name) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  return deleteLocked(name, released);
}

bool SceneManager::deleteLocked(const std::string& name, std::vector<SceneRef>& released) {
  // Compared by name and done before the lookup, so the active reference does not keep a deleted
  // scene alive.
  if (active_ && active_->getName() == name) released.push_back(std::move(active_));
  const auto found = scenes_.find(name);
  if (found == scenes_.end()) return false;
  // The address must be taken out of the set, and the scene marked, while the map entry still
  // holds it; after the move below the entry is empty.
  registered_.erase(found->second.get());
  found->second->markDeletedFromProcess();
  released.push_back(std::move(found->second));
  scenes_.erase(found);
  return true;
}

bool SceneManager::setActiveScene(const Scene* scene) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  // Null is not in the set either, so passing it also clears the active scene.
  if (registered_.count(scene) == 0) {
    released.push_back(std::move(active_));
    active_.reset();
    return false;
  }
  return setActiveLocked(scene->getName(), released);
}

bool SceneManager::deleteRegisteredScene(const Scene* scene) {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  if (registered_.count(scene) == 0) return false;
  // A copy: the scene (and its name) may go with the deletion.
  const std::string name = scene->getName();
  return deleteLocked(name, released);
}

void SceneManager::clearAll() {
  std::vector<SceneRef> released;
  std::lock_guard<plat::ForkSafeMutex> guard(mutex_);
  released.push_back(std::move(active_));
  // Each scene is marked before its reference is moved out, since the entry no longer leads to it
  // afterwards. Scenes with counted references elsewhere live on after the map is emptied.
  for (auto& [name, scene] : scenes_) {
    scene->markDeletedFromProcess();
    released.push_back(std::move(scene));
  }
  scenes_.clear();
  registered_.clear();
}

namespace {

class SceneManagerImpl final : public SceneManager {};

}  // namespace

SceneManager& getSceneManager() {
  // Never destroyed: at exit the host's other threads may still be using scenes.
  static SceneManagerImpl* const instance = new SceneManagerImpl;
  return *instance;
}

namespace {

// Made as the library loads: its making is then never under way on another thread when a thread
// forks (a child would wait for it for ever).
[[maybe_unused]] const bool kManagerMadeAtLoad = (getSceneManager(), true);

}  // namespace

}  // namespace TarnCef

#include "scene/Scene.h"

#include "scene/AssetXmlReader.h"
#include "scene/FreshSceneAddresses.h"
#include "scene/ModuleFolder.h"
#include "scene/PluginNames.h"
#include "scene/PluginReferences.h"
#include "scene/TexFrames.h"
#include "scene/UniqueNames.h"

#include <set>
#include <utility>
#include <vector>

namespace TarnCef {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::Scene(std::string name, bool privateHelper)
    : name_(std::move(name)), privateHelper_(privateHelper) {}

Scene::~Scene() { clear(); }

// Out of line, so that the compiler does not pair the global allocation it would inline with this
// class's own operator delete (which frees either kind) and warn of a mismatch.
void* Scene::operator new(size_t size) { return ::operator new(size); }

void* Scene::operator new(size_t size, FreshAddress) { return takeFreshSceneBlock(size); }

void Scene::operator delete(void* block) noexcept {
  if (!releaseFreshSceneBlock(block)) ::operator delete(block);
}

void Scene::operator delete(void* block, FreshAddress) noexcept { releaseFreshSceneBlock(block); }

bool Scene::setParam(const std::string& pluginName, const std::string& param,
                     const std::string& value) {
  CriticalSectionLock guard(lock_);
  if (!PluginContainer::setParam(pluginName, param, value)) return false;
  if (listener_) listener_->paramChanged(*this, pluginName, param);
  return true;
}

bool Scene::loadXmlFile(const std::string& path, std::string& outMainName, bool notify) {
  return loadXmlFile(path, outMainName, notify, nullptr);
}

bool Scene::loadXmlFile(const std::string& path, std::string& outMainName, bool notify,
                        PluginRef* mainRecord) {
  CriticalSectionLock guard(lock_);
  addSearchPath(directoryOfPath(path));
  return loadAssetFile(path, *this, outMainName, notify, false, mainRecord);
}

bool Scene::updateXmlFileWithFolder(const std::string& path, std::string& outMainName,
                                    bool notify) {
  CriticalSectionLock guard(lock_);
  addSearchPath(directoryOfPath(path));
  return loadAssetXmlFile(path, *this, outMainName, notify, true);
}

void Scene::setPath(const std::string& path) {
  CriticalSectionLock guard(lock_);
  path_ = path;
}

std::string Scene::getPath() {
  CriticalSectionLock guard(lock_);
  return path_;
}

PluginContainer* Scene::getView(const std::string& /*viewName*/) {
  CriticalSectionLock guard(lock_);
  return nullptr;
}

void Scene::getViewsJson(std::string& out) {
  CriticalSectionLock guard(lock_);
  out = "[]";
}

bool Scene::renamePlugin(const std::string& oldNameArg, const std::string& newName, bool notify) {
  // A copy: the caller's text may be the name of a record that this rename changes.
  const std::string oldName = oldNameArg;
  CriticalSectionLock guard(lock_);
  const auto sanitized = sanitizePluginName(newName);
  if (!sanitized || !isAcceptablePluginName(*sanitized)) return false;
  const std::string& target = *sanitized;
  if (target == oldName || (findEntry(target) != plugins_.end())) return false;
  if (target.compare(0, oldName.size() + 1, oldName + "/") == 0) return false;

  // The records to re-key, taken from one snapshot of the names before anything changes: the old
  // name's entry and the run of its children.
  std::vector<std::pair<std::string, std::string>> renames;
  auto addRename = [&](const std::string& name) {
    std::string renamed = name;
    if (swapNamePrefix(renamed, oldName, target)) renames.emplace_back(name, std::move(renamed));
  };
  // The children's run usually starts right after the old name's own entry.
  const std::string childPrefix = oldName + "/";
  auto child = findEntry(oldName);
  if (child != plugins_.end()) {
    addRename(oldName);
    ++child;
  }
  if (child == plugins_.end() || child->first < childPrefix)
    child = plugins_.lower_bound(childPrefix);
  for (; child != plugins_.end() && child->first.compare(0, childPrefix.size(), childPrefix) == 0;
       ++child)
    addRename(child->first);
  // A new name held by a record that stays where it is would be lost; one held by a record that
  // moves away itself (renaming "/a/b" to "/a" moves "/a/b/b" onto "/a/b") is free once it moved.
  // (A single rename's new name was found free above.)
  if (renames.size() > 1) {
    std::set<std::string> moving;
    for (const auto& rename : renames) moving.insert(rename.first);
    for (const auto& rename : renames) {
      if ((findEntry(rename.second) != plugins_.end()) && moving.count(rename.second) == 0)
        return false;
    }
  }

  // Only the plugins whose links (references and texture-frame links) name the old name or a
  // child of it can change: those the referrer index gives, and the links to their own frames
  // (which it leaves out) of the plugins that move and of the old name's parent.
  std::vector<Plugin*> referrers;
  referrersOf(guard, oldName, referrers);
  for (Plugin* plugin : referrers) rewritePluginLinks(guard, *this, *plugin, oldName, target);
  for (const auto& [from, to] : renames) {
    if (Plugin* record = findEntry(from)->second.get()) moveOwnFrameLinks(guard, *record, from, to);
  }
  const size_t parentEnd = oldName.rfind('/');
  if (parentEnd != std::string::npos && parentEnd > 0) {
    const auto parent = findEntry(std::string_view(oldName).substr(0, parentEnd));
    if (parent != plugins_.end() && parent->second) {
      if (const std::string* key = ownFrameKeyOf(guard, *parent->second, oldName))
        parent->second->params(guard)[*key] = target;
    }
  }
  std::vector<PluginMap::node_type> moved;
  moved.reserve(renames.size());
  for (const auto& [from, to] : renames) {
    noteNameFreed(from);
    moved.push_back(extractRenamed(findEntry(from)));
  }
  for (size_t i = 0; i < moved.size(); ++i) {
    moved[i].key() = renames[i].second;
    moved[i].mapped()->setName(renames[i].second, entryRemovals_);
    placeRenamed(moved[i]);
  }

  guard.unlock();
  if (notify) fireHostEvents({{"pluginRenamed", {oldName, target}}});
  if (!privateHelper_) {
    if (PluginRenameObserver* observer = pluginRenameObserver())
      observer->renamePlugin(oldName, target);
  }
  return true;
}

bool Scene::duplicatePlugin(const std::string& sourceName, const std::string& wantedName,
                            std::string& outName, bool notify) {
  CriticalSectionLock guard(lock_);
  if ((findEntry(sourceName) == plugins_.end())) return false;
  std::string newName;
  if (!getUniqueName(*this, wantedName.empty() ? sourceName : wantedName, newName)) return false;

  PluginList dependencies;
  getDependencies(sourceName, dependencies);
  std::vector<std::string> copies;
  bool copied = true;
  for (const Plugin* dependency : dependencies) {
    std::string copyName;
    if (!copyPluginRenamed(guard, *this, *dependency, sourceName, newName, copyName)) {
      copied = false;
      break;
    }
    if (!copyName.empty()) copies.push_back(std::move(copyName));
  }
  if (!copied) {
    // No partial copy stays behind.
    for (const auto& copy : copies) {
      const auto entry = findEntry(copy);
      if (entry != plugins_.end()) eraseEntry(entry);
    }
    return false;
  }

  outName = newName;
  // Each copy's frame links point below its own name (copyPluginRenamed): its frames are made
  // there.
  for (const auto& copy : copies) refreshTexFrames(*this, copy);
  guard.unlock();
  if (notify) fireHostEvents({{"pluginUpdated", {newName}}});
  return true;
}

}  // namespace TarnCef

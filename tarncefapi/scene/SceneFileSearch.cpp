// The scene's search folders and the resolution of the files its plugins name.
#include "scene/Scene.h"

#include "scene/FileHelpers.h"
#include "scene/PluginMeta.h"
#include "scene/PluginNames.h"

#include <vector>

namespace TarnCef {

void Scene::addSearchPath(const std::string& folder) {
  CriticalSectionLock guard(lock_);
  searchFolders_.insert(folder);
}

// Both locks stay held across the two assignments, so the folders and the cached answers come from
// one state of the source. They replace what this scene had; nothing is merged.
void Scene::copyFileSearchFrom(Scene& source) {
  if (&source == this) return;
  CriticalSectionLock sourceGuard(source.lock_);
  CriticalSectionLock guard(lock_);
  searchFolders_ = source.searchFolders_;
  fileCache_ = source.fileCache_;
}

// The cache goes with the folders: its entries may name files found in them, and findFile would
// keep answering from it.
void Scene::clearSearchPaths() {
  CriticalSectionLock guard(lock_);
  searchFolders_.clear();
  fileCache_.clear();
}

// Tries the cache, then the path as given, then its file name in each folder. An empty path leaves
// outPath untouched; any other failure still sets it.
bool Scene::findFile(const std::string& path, std::string& outPath, int depth) {
  if (path.empty()) return false;
  CriticalSectionLock guard(lock_);
  const auto cached = fileCache_.find(path);
  if (cached != fileCache_.end()) {
    outPath = cached->second;
    // The entry may be a file since removed, or an earlier miss stored as the path itself, so it
    // is opened again before it counts as found.
    return canOpenForReading(outPath);
  }
  if (canOpenForReading(path)) {
    fileCache_[path] = path;
    outPath = path;
    return true;
  }
  const std::string name = fileNameOfPath(path);
  // The index is made anew for each folder, so the first folder holding the name wins and later
  // ones are not read.
  for (const auto& folder : searchFolders_) {
    FileIndex index;
    indexFolderFiles(folder, index, depth);
    const auto found = index.find(name);
    if (found != index.end()) {
      fileCache_[path] = found->second;
      outPath = found->second;
      return true;
    }
  }
  fileCache_[path] = path;
  outPath = path;
  return false;
}

bool replaceFileValues(const Plugin& plugin, TextMap& map, const FileIndex& index) {
  bool replaced = false;
  for (auto& [key, value] : map) {
    const ParamInfo* meta = getPluginMeta(plugin.className(), key);
    if (!meta || meta->handler != "FileBrowserHandler") continue;
    const auto found = index.find(fileNameOfPath(value));
    if (found == index.end()) continue;
    value = found->second;
    replaced = true;
  }
  return replaced;
}

namespace {

// Whether replaceFileValues would replace an entry of the map: asked first through the read-only
// view, so that a plugin with nothing to replace is not handed out for writing.
bool holdsReplaceableFile(const Plugin& plugin, const TextMap& map, const FileIndex& index) {
  for (const auto& [key, value] : map) {
    const ParamInfo* meta = getPluginMeta(plugin.className(), key);
    if (meta && meta->handler == "FileBrowserHandler" &&
        index.find(fileNameOfPath(value)) != index.end())
      return true;
  }
  return false;
}

}  // namespace

void Scene::searchForFiles(int depth, bool notify) {
  CriticalSectionLock guard(lock_);
  FileIndex index;
  for (const auto& folder : searchFolders_) indexFolderFiles(folder, index, depth);
  std::vector<PendingEvent> events;
  for (const auto& [name, plugin] : plugins_) {
    const Plugin& reading = *plugin;
    const bool inParams = holdsReplaceableFile(reading, reading.params(guard), index) &&
                          replaceFileValues(*plugin, plugin->params(guard), index);
    // Kept apart from inParams, so that a replacement in the parameters does not skip the user
    // data.
    const bool inUserData = holdsReplaceableFile(reading, reading.userData(guard), index) &&
                            replaceFileValues(*plugin, plugin->userData(guard), index);
    if ((inParams || inUserData) && notify)
      events.push_back({"pluginUpdated", {topLevelName(name)}});
  }
  // The guard is released before the host is called, so its handlers do not run under it.
  guard.unlock();
  fireHostEvents(events);
}

}  // namespace TarnCef

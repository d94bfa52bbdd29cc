// A scene: a plugin container with a name, a path kept for the host, folders to search for
// referenced files and a cache of resolved files.
#pragma once

#include "scene/FolderFileIndex.h"
#include "scene/PluginContainer.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace TarnCef {

class Scene;

// Told of every successful parameter change of a scene.
class SceneListener {
 public:
  virtual ~SceneListener() = default;
  virtual void paramChanged(Scene& scene, const std::string& pluginName,
                            const std::string& param) = 0;
};

class Scene : public PluginContainer {
 public:
  // Reference count 0, no plugins, no search folders, empty path, no listener. The scene manager
  // makes the scenes of the process; a scene made elsewhere is private to its maker.
  explicit Scene(std::string name);
  ~Scene() override;

  // The scene manager makes the scenes whose pointers hosts are given with
  // `new (Scene::FreshAddress{}) Scene(name)`: at addresses no such scene had before
  // (FreshSceneAddresses), so that a deleted scene's pointer never names a later scene. Other
  // scenes come from the ordinary heap; either kind goes with delete.
  struct FreshAddress {};
  static void* operator new(size_t size);
  static void* operator new(size_t size, FreshAddress);
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, FreshAddress) noexcept;

  bool setParam(const std::string& pluginName, const std::string& param,
                const std::string& value) override;
  // Adds the file's folder to the search folders, then reads the file, under the scene lock.
  bool loadXmlFile(const std::string& path, std::string& outMainName, bool notify) override;
  // The same, the main plugin's record caught as AssetLoadOptions::mainRecord tells.
  bool loadXmlFile(const std::string& path, std::string& outMainName, bool notify,
                   PluginRef* mainRecord);
  // The same in update mode.
  virtual bool updateXmlFileWithFolder(const std::string& path, std::string& outMainName,
                                       bool notify);

  const std::string& getName() const { return name_; }

  void setPath(const std::string& path);
  std::string getPath();

  // Views are never added: every name gives null and the views array is "[]".
  PluginContainer* getView(const std::string& viewName);
  void getViewsJson(std::string& out);

  // Moves the links (references and texture-frame links, PluginReferences.h) and the record names
  // from the old name (and its children) to the new one, and fires "pluginRenamed" [old, new] with
  // notify. Refused (false, nothing changed) for a
  // new name that is not valid, is taken, equals the old name or lies below it, or when the new
  // name of a child is taken. An old name that no plugin has still rewrites references to it.
  bool renamePlugin(const std::string& oldName, const std::string& newName, bool notify);

  // Copies the source and the plugins below it that it depends on under the unique name (see
  // getUniqueName) made from the wanted name (from the source name when empty); links (references
  // and texture-frame links) among the copies point at the copies, other links stay shared. The
  // out name receives the new name, the frames of every copy are refreshed (made below the copy's
  // own name) and, with notify, "pluginUpdated" [new name] fires.
  // False, with nothing copied, for a missing source, a name that is not valid, or when a copy
  // cannot be made (the copies made so far are removed again).
  bool duplicatePlugin(const std::string& sourceName, const std::string& wantedName,
                       std::string& outName, bool notify);

  // Search folders (sorted byte-wise, no duplicates, kept as given) and the cache of resolved
  // files. Each call takes the scene lock itself; reading the set needs the guard of that lock.
  void addSearchPath(const std::string& folder);
  // Empties the search folders and forgets every resolution, found or not.
  void clearSearchPaths();
  // The search folders and the cache of resolved files become copies of the source scene's, under
  // both scenes' locks (the source's first).
  void copyFileSearchFrom(Scene& source);
  const std::set<std::string>& searchPaths(const CriticalSectionLock& /*held*/) const {
    return searchFolders_;
  }

  // Resolves a file under the scene lock: a path asked before gives its cached resolution (true
  // when that opens); a path that opens gives itself; otherwise the first search folder (in order)
  // whose files, down to the depth, include the path's file name gives that file. The answer, or
  // the path itself when nothing was found (false), is cached: a miss stays a miss until the
  // search folders are cleared. False for an empty path, out path untouched.
  bool findFile(const std::string& path, std::string& outPath, int depth) override;

  // Points every "FileBrowserHandler" value whose file name is among the files of the search
  // folders (down to the depth; a later folder's file of a name wins) at that file, under the
  // scene lock, without the cache. With notify, "pluginUpdated" [top-level name] is fired for
  // each changed plugin, in name order, after the lock is left.
  void searchForFiles(int depth, bool notify);

 protected:
  // A private helper scene of a reader: its renames are the reader's own business and are not
  // reported to the rename observer.
  Scene(std::string name, bool privateHelper);

  std::map<std::string, std::string> fileCache_;
  std::set<std::string> searchFolders_;

 private:
  const std::string name_;
  std::string path_;
  SceneListener* listener_ = nullptr;
  const bool privateHelper_ = false;
};

using SceneRef = CountedRef<Scene>;

// Points every "FileBrowserHandler" entry of the map whose file name the index holds at the
// indexed path (also when it is that path already); true when at least one entry was replaced.
bool replaceFileValues(const Plugin& plugin, TextMap& map, const FileIndex& index);

}  // namespace TarnCef

// The files a scene's plugins refer to: listing the existing ones, packing them with a scene file
// into a zip archive through an outside archiver, and saving a material with copies of its files
// in a "maps" folder beside it.
#include "scene/PluginContainer.h"

#include "scene/AssetXmlWriter.h"
#include "scene/DebugOutput.h"
#include "scene/FileHelpers.h"
#include "scene/ModuleFolder.h"
#include "scene/PluginMeta.h"

#include "plat/Events.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/Process.h"

#include <algorithm>
#include <cctype>

namespace TarnCef {

namespace {

void addStringValues(const Plugin& plugin, const TextMap& map, std::set<std::string>& out) {
  for (const auto& [key, value] : map) {
    const ParamInfo* meta = getPluginMeta(plugin.className(), key);
    if (meta && meta->type == "string") out.insert(value);
  }
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "name.ext" -> "name_<n>.ext"
std::string numberedName(const std::string& fileName, int number) {
  const auto dot = fileName.rfind('.');
  const std::string suffix = "_" + std::to_string(number);
  if (dot == std::string::npos || dot == 0) return fileName + suffix;
  return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

// The same file on disk, judged by its host path.
bool sameFile(const std::string& a, const std::string& b) {
  return plat::absoluteHostPath(plat::toHostPath(a)) == plat::absoluteHostPath(plat::toHostPath(b));
}

// A fresh folder of our own in the temporary folder, removed with what is left in it.
class PrivateTempFolder {
 public:
  PrivateTempFolder() {
    std::string parent;
    tempFolder(parent);
    path_ = plat::createTempFolder(parent, "tarnpack-");
  }
  ~PrivateTempFolder() {
    if (path_.empty()) return;
    std::vector<plat::DirEntry> entries;
    if (plat::listDirectory(path_, "*", entries)) {
      for (const auto& entry : entries) plat::removeFile(path_ + "\\" + entry.name);
    }
    plat::removeDirectory(path_);
  }
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Copies the file into a new file beside the target, which then replaces the target in one step:
// a copy that stops half way leaves the target as it was, and no copy behind.
bool copyBesideAndReplace(const std::string& source, const std::string& target) {
  std::string folder = directoryOfPath(target);
  if (folder.empty()) folder = ".";
  const std::string beside = plat::createTempFile(folder, "~tnpack", ".tmp");
  if (beside.empty()) return false;
  if (plat::copyFile(source, beside) && plat::replaceFile(beside, target)) return true;
  plat::removeFile(beside);
  return false;
}

// Copies of a material's files made beside their places in the maps folder, which take those
// places only when the whole save has succeeded: a save that fails on the way (a full disk, a
// file-size limit) leaves every file of an earlier save as it was and no copy behind.
class StagedCopies {
 public:
  StagedCopies() = default;
  ~StagedCopies() {
    for (const auto& copy : copies_) {
      if (!copy.staged.empty()) plat::removeFile(copy.staged);
    }
  }
  StagedCopies(const StagedCopies&) = delete;
  StagedCopies& operator=(const StagedCopies&) = delete;

  // False, before anything is written, also for a target that refuses to be replaced (a folder,
  // a read-only file).
  bool add(const std::string& source, const std::string& target) {
    const std::string place = plat::replacementTarget(target);
    if (plat::isDirectory(place) || (plat::exists(place) && plat::isReadOnly(place))) return false;
    std::string staged = plat::createReplacementFile(target);
    if (staged.empty()) return false;
    copies_.push_back({std::move(staged), target});
    return plat::copyFile(source, copies_.back().staged);
  }

  // Puts every copy in its place; false when one of them cannot take it (the target left as it
  // was).
  bool commit() {
    bool all = true;
    for (auto& copy : copies_) {
      if (plat::replaceFile(copy.staged, copy.target)) {
        copy.staged.clear();
      } else {
        debugOutput("Cannot put the copy of " + copy.target + " in its place");
        all = false;
      }
    }
    return all;
  }

 private:
  struct Copy {
    std::string staged;
    std::string target;
  };
  std::vector<Copy> copies_;
};

}  // namespace

void PluginContainer::collectStringValues(std::set<std::string>& out,
                                          const std::optional<std::string>& pluginName) {
  CriticalSectionLock guard(lock_);
  std::vector<PluginRef> plugins;
  if (pluginName) {
    std::map<std::string, PluginRef> dependencies;
    collectDependencyMap(*pluginName, dependencies);
    for (auto& [name, record] : dependencies) plugins.push_back(record);
  } else {
    for (const auto& [name, record] : plugins_) plugins.push_back(record);
  }
  for (const auto& plugin : plugins) {
    const Plugin& reading = *plugin;
    addStringValues(reading, reading.params(guard), out);
    addStringValues(reading, reading.userData(guard), out);
  }
}

void PluginContainer::collectExistingFiles(std::vector<std::string>& out,
                                           const std::optional<std::string>& pluginName) {
  std::set<std::string> values;
  collectStringValues(values, pluginName);
  std::set<std::string> files;
  for (const auto& value : values) {
    std::string resolved;
    if (findFile(value, resolved, 1)) files.insert(resolved);
  }
  out.assign(files.begin(), files.end());
}

bool PluginContainer::packScene(const std::string& archiver, const std::string& zipPath,
                                const std::string& sceneFile,
                                const std::vector<std::string>* files) {
  if (archiver.empty() || zipPath.empty()) return false;
  const auto dot = zipPath.rfind('.');
  const std::string finalZip =
      dot != std::string::npos && zipPath.compare(dot, std::string::npos, ".zip") == 0
          ? zipPath
          : zipPath + ".zip";
  std::vector<std::string> packed;
  if (files && !files->empty()) {
    packed = *files;
  } else {
    collectExistingFiles(packed, std::nullopt);
  }
  if (!sceneFile.empty()) packed.push_back(sceneFile);

  const PrivateTempFolder folder;
  if (folder.path().empty()) {
    debugOutput("Packing " + finalZip + ": no temporary folder");
    return false;
  }
  const std::string temporaryZip = folder.path() + "\\" + fileNameOfPath(finalZip);
  // The archiver is a program of the host: it is given the paths in the host's own form.
  std::vector<std::string> argv{archiver, "a", "-tzip", plat::toHostPath(temporaryZip)};
  for (const auto& file : packed) argv.push_back(plat::toHostPath(file));
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  int exitCode = -1;
  if (!plat::spawnProcess(argv, options, child)) {
    debugOutput("Packing " + finalZip + ": cannot start " + archiver);
    return false;
  }
  if (!plat::waitProcess(child, plat::INFINITE, &exitCode) || exitCode != 0) {
    debugOutput("Packing " + finalZip + ": " + archiver + " ended with " +
                std::to_string(exitCode));
    debugOutput(child.output());
    return false;
  }
  // Replaced in one step on the same file system, copied beside its place first across file
  // systems.
  if (!plat::replaceFile(temporaryZip, finalZip) && !copyBesideAndReplace(temporaryZip, finalZip)) {
    debugOutput("Packing " + finalZip + ": the archive cannot be moved there");
    return false;
  }
  return true;
}

bool PluginContainer::saveTNmatWithMaps(const std::string& pluginName, const std::string& path,
                                        const std::optional<std::string>& preview) {
  if (pluginName.size() < 2) return false;
  // One hold: the files copied are the files the saved values point at.
  CriticalSectionLock guard(lock_);
  std::vector<std::string> files;
  collectExistingFiles(files, pluginName);
  MapsCopyNames copyNames;
  StagedCopies copies;
  if (!files.empty()) {
    // A bare file name is saved in the current folder, and its maps go beside it there (its
    // empty folder would otherwise make the maps folder "/maps", at the root of the drive).
    const bool bare = fileNameOfPath(path) == path;
    const std::string folder =
        bare ? plat::toWindowsPath(currentDirectory()) : directoryOfPath(path);
    if (bare && folder.empty()) return false;
    const std::string maps = folder + "/maps";
    if (!createDirectoryPath(maps)) return false;
    // Files already in the maps folder keep their names and are not copied onto themselves;
    // every other file takes the first name still free (ignoring case, as Windows does).
    std::set<std::string> taken;
    std::vector<std::string> toCopy;
    for (const auto& file : files) {
      const std::string name = fileNameOfPath(file);
      if (sameFile(file, maps + "/" + name) && taken.insert(lowerAscii(name)).second) {
        copyNames[file] = name;
      } else {
        toCopy.push_back(file);
      }
    }
    for (const auto& file : toCopy) {
      std::string name = fileNameOfPath(file);
      for (int number = 1; !taken.insert(lowerAscii(name)).second; ++number)
        name = numberedName(fileNameOfPath(file), number);
      copyNames[file] = name;
      if (!copies.add(file, maps + "/" + name)) {
        debugOutput("Cannot copy " + file + " to " + maps + "/" + name);
        return false;
      }
    }
  }
  const auto entry = findEntry(pluginName);
  if (entry == plugins_.end()) return false;
  return saveAssetXml(*this, {entry->second.get()}, path, "tnmat", preview, std::string("./maps"),
                      &copyNames) &&
         copies.commit();
}

}  // namespace TarnCef

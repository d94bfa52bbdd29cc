#include "scene/HelperScene.h"

#include "scene/PluginReferences.h"
#include "scene/UniqueNames.h"

#include <vector>

namespace TarnCef {

namespace {

// A name whose only "/" is its first character.
bool isTopLevelName(const std::string& name) {
  const auto last = name.rfind('/');
  return last == 0;
}

// Puts the helper's values into the record the target already holds under the same name.
// The guards are those of the existing record's container and of the incoming record's.
void mergeValues(const CriticalSectionLock& existingHeld, Plugin& existing,
                 const CriticalSectionLock& incomingHeld, const Plugin& incoming, bool updateMode) {
  TextMap& params = existing.params(existingHeld);
  TextMap& userData = existing.userData(existingHeld);
  if (updateMode) {
    for (const auto& [key, value] : incoming.params(incomingHeld)) params[key] = value;
    for (const auto& [key, value] : incoming.userData(incomingHeld)) userData[key] = value;
  } else {
    params = incoming.params(incomingHeld);
    userData = incoming.userData(incomingHeld);
  }
  existing.setNoExport(incoming.noExport());
}

}  // namespace

bool mergeHelperScene(PluginContainer& target, Scene& helper, std::string& mainName,
                      std::set<std::string>* topLevelNames, bool updateMode) {
  CriticalSectionLock targetGuard(target.criticalSection());
  CriticalSectionLock helperGuard(helper.criticalSection());

  // Walk a snapshot: renames in the helper re-key its map.
  std::vector<std::string> names;
  for (const auto& [name, plugin] : helper.plugins(helperGuard)) names.push_back(name);

  for (const auto& name : names) {
    if (!isTopLevelName(name)) continue;
    std::string finalName = name;
    if (!updateMode && target.hasPlugin(name)) {
      if (!getUniqueName(target, name, finalName)) return false;
      if (!helper.renamePlugin(name, finalName, false)) return false;
      // The main name follows the plugin, or its parent when it names a child.
      swapNamePrefix(mainName, name, finalName);
    }
    if (topLevelNames) topLevelNames->insert(finalName);
  }

  // Counted references: the helper's map is the records' only holder until the target takes them.
  std::vector<PluginRef> records;
  for (const auto& [name, plugin] : helper.plugins(helperGuard)) records.push_back(plugin);
  for (const auto& record : records) {
    const std::string& name = record->name();
    const PluginRef existing = target.findPluginRef(name);
    if (existing && existing->className() == record->className()) {
      mergeValues(targetGuard, *existing, helperGuard, *record, updateMode);
      continue;
    }
    if (existing && updateMode) target.deletePlugin(name, false, false, true);
    target.adoptRecord(record);
  }

  helper.clear();
  return true;
}

bool pickMainPluginName(PluginContainer& target, const std::set<std::string>& topLevelNames,
                        std::string& mainName) {
  if (topLevelNames.size() == 1) {
    mainName = *topLevelNames.begin();
    return true;
  }
  std::set<std::string> candidates = topLevelNames;
  for (const auto& name : topLevelNames) {
    std::map<std::string, PluginRef> dependencies;
    target.collectDependencyMap(name, dependencies);
    // What the plugin depends on, not every name of the set: linear in the plugins merged.
    for (const auto& [other, record] : dependencies) {
      if (other != name && topLevelNames.count(other) != 0) candidates.erase(other);
    }
    if (candidates.size() == 1) {
      mainName = *candidates.begin();
      return true;
    }
  }
  return false;
}

}  // namespace TarnCef

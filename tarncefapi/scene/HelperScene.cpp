#include "scene/HelperScene.h"

#include "scene/PluginMeta.h"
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

  if (updateMode) {
    // Names stay as read: the helper's map, in name order, gives the top-level names in order.
    if (topLevelNames) {
      for (const auto& [name, plugin] : helper.plugins(helperGuard)) {
        if (isTopLevelName(name)) topLevelNames->emplace_hint(topLevelNames->end(), name);
      }
    }
  } else {
    // Walk a snapshot: renames in the helper re-key its map.
    std::vector<std::string> names;
    names.reserve(helper.plugins(helperGuard).size());
    for (const auto& [name, plugin] : helper.plugins(helperGuard)) names.push_back(name);
    for (const auto& name : names) {
      if (!isTopLevelName(name)) continue;
      std::string finalName = name;
      if (target.hasPlugin(name)) {
        if (!getUniqueName(target, name, finalName)) return false;
        if (!helper.renamePlugin(name, finalName, false)) return false;
        // The main name follows the plugin, or its parent when it names a child.
        swapNamePrefix(mainName, name, finalName);
      }
      if (topLevelNames) topLevelNames->insert(finalName);
    }
  }

  // The entries move, in name order, from the helper into the target: no name is copied.
  while (PluginContainer::PluginMap::node_type entry = helper.takeFirstEntry()) {
    const Plugin& record = *entry.mapped();
    const PluginRef existing = target.findPluginRef(entry.key());
    if (existing && existing->className() == record.className()) {
      mergeValues(targetGuard, *existing, helperGuard, record, updateMode);
      continue;
    }
    if (existing && updateMode) target.deletePlugin(entry.key(), false, false, true);
    target.adoptEntry(std::move(entry));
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
  CriticalSectionLock guard(target.criticalSection());
  // The names that another name of the set depends on, in the order they drop out; the others
  // are the candidates. A plugin of a class without reference keys depends on nothing else.
  std::set<std::string> dependedOn;
  size_t candidates = topLevelNames.size();
  // The names ascend, and so does the map: each record is looked for right after the previous
  // one before it is searched for.
  const PluginContainer::PluginMap& plugins = target.plugins(guard);
  auto cursor = plugins.begin();
  for (const auto& name : topLevelNames) {
    if (cursor == plugins.end() || cursor->first != name) cursor = plugins.lower_bound(name);
    const Plugin* record = nullptr;
    if (cursor != plugins.end() && cursor->first == name) record = (cursor++)->second.get();
    const ClassSummary* summary = record ? getClassSummary(record->className()) : nullptr;
    if (record && (!summary || !summary->hasReferenceKeys)) continue;
    std::map<std::string, PluginRef> dependencies;
    target.collectDependencyMap(name, dependencies);
    // What the plugin depends on, not every name of the set: linear in the plugins merged.
    for (const auto& [other, dependency] : dependencies) {
      if (other != name && topLevelNames.count(other) != 0 && dependedOn.insert(other).second)
        --candidates;
    }
    if (candidates == 1) {
      for (const auto& candidate : topLevelNames) {
        if (dependedOn.count(candidate) == 0) {
          mainName = candidate;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace TarnCef

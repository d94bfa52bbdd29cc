#include "scene/HelperScene.h"

#include "scene/PluginMeta.h"
#include "scene/PluginReferences.h"
#include "scene/UniqueNames.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

  // A target that holds nothing takes every name as read.
  const bool emptyTarget = target.plugins(targetGuard).empty();
  if (updateMode || emptyTarget) {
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
      // The names ascend (a renamed one may not): each goes to the end when it belongs there.
      if (topLevelNames) topLevelNames->emplace_hint(topLevelNames->end(), finalName);
    }
  }

  // Into a target that holds nothing (a new scene, or one whose replaced types were all it held)
  // the helper's map moves whole: no name clashes there, and in either mode each record enters
  // as read.
  if (emptyTarget) {
    target.takeOverAllEntries(helper);
    helper.clear();
    return true;
  }

  // The entries move, in name order, from the helper into the target: no name is copied.
  PluginContainer::PluginMap entries = helper.takeAllEntries();
  target.reserveEntries(entries.size());
  while (!entries.empty()) {
    PluginContainer::PluginMap::node_type entry = entries.extract(entries.begin());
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

namespace {

// The names the walks from the names of a set, taken in ascending order, have found depended on:
// those of the set that occur in what a name references, directly or through others, other than
// the name itself. Each plugin is walked once for all names: a walk stops at a plugin an earlier
// walk went through, since everything that plugin reaches was found then; the one thing such a
// plugin can reach that was not found depended on is the plugin an earlier walk started from, and
// only when the two lie on one cycle, which each walk marks as it ends.
class DependedOnNames {
 public:
  DependedOnNames(PluginContainer& target, const CriticalSectionLock& held,
                  const std::set<std::string>& names)
      : target_(target), held_(held), names_(names) {}

  // Walks from the plugin of the name (none when the target lacks it); the number of names that
  // became depended on.
  size_t walkFrom(const std::string& name, Plugin* root) {
    size_t found = 0;
    auto reach = [&](Plugin* plugin) {
      if (plugin->name() != name) {
        const auto inSet = nameSet_.find(plugin->name());
        if (inSet != nameSet_.end() && dependedOn_.insert(*inSet).second) ++found;
      }
      Walked& walked = walked_[plugin];
      // An earlier walk's start, on a cycle with this plugin, is reached through it as well.
      if (walked.onStartCycle && walked.start != root) {
        const std::string& start = walked.start->name();
        if (start != name) {
          const auto inSet = nameSet_.find(start);
          if (inSet != nameSet_.end() && dependedOn_.insert(*inSet).second) ++found;
        }
      }
    };
    if (!root) return 0;
    prepare();
    const auto seen = walked_.find(root);
    if (seen != walked_.end()) {
      reach(root);
      return found;
    }
    // Depth first over the plugins no walk went through, each remembering what it references.
    std::vector<Plugin*> fresh{root};
    std::vector<std::pair<Plugin*, Plugin*>> links;  // plugin -> a plugin it references, both fresh
    walked_[root] = Walked{root, false};
    std::vector<Plugin*> pending{root};
    PluginContainer::PluginList referenced;
    while (!pending.empty()) {
      Plugin* plugin = pending.back();
      pending.pop_back();
      referenced.clear();
      target_.getReferencedPlugins(held_, *plugin, referenced);
      for (Plugin* next : referenced) {
        const auto known = walked_.find(next);
        if (known != walked_.end()) {
          reach(next);
          if (known->second.start == root) links.emplace_back(plugin, next);
          continue;
        }
        walked_[next] = Walked{root, false};
        fresh.push_back(next);
        links.emplace_back(plugin, next);
        reach(next);
        pending.push_back(next);
      }
    }
    // The plugins of this walk from which its start can be reached: backwards from the start.
    std::unordered_map<Plugin*, std::vector<Plugin*>> referrers;
    for (const auto& [from, to] : links) referrers[to].push_back(from);
    std::vector<Plugin*> back{root};
    while (!back.empty()) {
      Plugin* plugin = back.back();
      back.pop_back();
      for (Plugin* from : referrers[plugin]) {
        Walked& walked = walked_[from];
        if (walked.onStartCycle) continue;
        walked.onStartCycle = true;
        back.push_back(from);
      }
    }
    return found;
  }

  bool dependedOn(const std::string& name) const { return dependedOn_.count(name) != 0; }

 private:
  struct Walked {
    Plugin* start = nullptr;    // the plugin whose walk went through it first
    bool onStartCycle = false;  // that start can be reached from it
  };

  // The hash of the set's texts, made by the first walk (sets of plugins that reference nothing
  // need none).
  void prepare() {
    if (!nameSet_.empty() || names_.empty()) return;
    nameSet_.reserve(names_.size());
    for (const auto& name : names_) nameSet_.insert(name);
    walked_.reserve(names_.size());
  }

  PluginContainer& target_;
  const CriticalSectionLock& held_;
  const std::set<std::string>& names_;
  // The texts of the set (views of its own strings), looked up once per plugin reached.
  std::unordered_set<std::string_view> nameSet_;
  std::unordered_map<Plugin*, Walked> walked_;
  std::unordered_set<std::string_view> dependedOn_;
};

}  // namespace

bool pickMainPluginName(PluginContainer& target, const std::set<std::string>& topLevelNames,
                        std::string& mainName) {
  if (topLevelNames.size() == 1) {
    mainName = *topLevelNames.begin();
    return true;
  }
  CriticalSectionLock guard(target.criticalSection());
  // The names that another name of the set depends on drop out; the others are the candidates,
  // and the first time one alone is left it is the main name. A plugin of a class without
  // reference keys depends on nothing else.
  DependedOnNames dependedOn(target, guard, topLevelNames);
  size_t candidates = topLevelNames.size();
  // The names ascend, and so does the map: each record is looked for right after the previous
  // one before it is searched for.
  const PluginContainer::PluginMap& plugins = target.plugins(guard);
  auto cursor = plugins.begin();
  for (const auto& name : topLevelNames) {
    if (cursor == plugins.end() || cursor->first != name) cursor = plugins.lower_bound(name);
    Plugin* record = nullptr;
    if (cursor != plugins.end() && cursor->first == name) record = (cursor++)->second.get();
    const ClassSummary* summary = record ? getClassSummary(record->className()) : nullptr;
    if (record && (!summary || !summary->hasReferenceKeys)) continue;
    candidates -= dependedOn.walkFrom(name, record);
    if (candidates == 1) {
      for (const auto& candidate : topLevelNames) {
        if (!dependedOn.dependedOn(candidate)) {
          mainName = candidate;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace TarnCef

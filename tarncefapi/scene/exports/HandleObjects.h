// The objects behind the handles of the C interface. Only the library sees them; the host holds
// the handles as pointers to incomplete types (TarnCef.h). Layers above the exports (the UI bridge)
// fill and read string lists and strings through these definitions.
#pragma once

#include "TarnCef.h"
#include "scene/Plugin.h"
#include "scene/exports/HandleLockHolder.h"
#include "scene/exports/LiveHandles.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct TarnCefStringData {
  std::string text;
};

struct TarnCefStringListData {
  std::vector<std::string> items;
};

// Text -> text in byte-wise key order, and one cursor that stands on no entry until the first
// Start.
struct TarnCefStringMapData {
  using Entries = std::map<std::string, std::string>;

  Entries entries;
  Entries::const_iterator cursor;
  bool started = false;

  // The cursor's entry, or null past the end or before the first Start.
  const Entries::value_type* current() const {
    return started && cursor != entries.end() ? &*cursor : nullptr;
  }
};

// {container, position in its plugin map, lock holder}. The lock is re-entrant, so the thread that
// walks may change the scene between two steps (delete, rename or replace the plugin it stands on,
// clear the scene): the iterator keeps its plugin by a counted reference, the name the plugin had
// there and the container's count of removed entries, and finds its place again by that name when
// entries have gone since its last step. A plugin that left its place leaves the iterator standing
// where its name was: it dereferences to null and the next step goes on after that name. A plugin
// renamed from there is not visited again under its new name; the children that moved with it are
// each visited once: where the walk meets them, or, when they moved to names the walk has passed,
// on a detour (in name order) taken before the walk goes on after the old name.
struct TarnCefSceneIteratorData {
  // Made on the thread that is inside the container's lock through another iterator (a copy's) or
  // that waits for it as a scene call does.
  explicit TarnCefSceneIteratorData(TarnCef::PluginContainer& container) : holder(container) {}

  // The plugin map, read under the entered lock; only within a HoldUse of the holder.
  const TarnCef::PluginContainer::PluginMap& plugins() const {
    return holder.container()->plugins(holder.guard());
  }

  TarnCef::HandleLockHolder holder;
  // The walk's place in the map; not used on a detour (the walk goes on after resumeAfter then).
  TarnCef::PluginContainer::PluginMap::const_iterator position;
  // The plugin the iterator stands on (null past the end), or the one that left the scene from
  // there.
  TarnCef::PluginRef current;
  // The name under which the iterator found that plugin.
  std::string currentName;
  // The plugins renamed away from under the iterator: skipped where the walk meets them again.
  std::unordered_map<const TarnCef::Plugin*, TarnCef::PluginRef> renamedAway;
  // Children of a plugin renamed from under the iterator that moved to names the walk has passed,
  // in name order, still to be visited; next is the first of them not taken yet.
  std::vector<TarnCef::PluginRef> detour;
  size_t detourNext = 0;
  // The walk has passed every name up to this one and goes on after it once the detour is done;
  // set while the iterator stands on a plugin that left its place or on the detour.
  std::string resumeAfter;
  // The container's entryRemovals when the position was last known good.
  uint64_t removalsSeen = 0;
  // The plugin left its place: the iterator stands where it was.
  bool onRemoved = false;
  // The plugin is one of the detour's.
  bool onDetour = false;
};

// {container, plugin, map (parameters or user data), position, lock holder}. The plugin is held by
// a counted reference, so its maps outlive a deletion of the plugin from the scene.
struct TarnCefParamIteratorData {
  TarnCefParamIteratorData(TarnCef::PluginContainer& container, TarnCef::Plugin& record,
                           bool overUserData)
      : holder(container), plugin(&record), userData(overUserData) {}
  // A copy's, made while the original is entered (its level kept at once).
  TarnCefParamIteratorData(TarnCef::PluginContainer& container,
                           const TarnCefParamIteratorData& original)
      : holder(container),
        plugin(original.plugin),
        userData(original.userData),
        position(original.position) {}

  // The walked map under the entered lock, only within a HoldUse of the holder: to read, and to
  // write (which tells the plugin's scene that its values change).
  const TarnCef::TextMap& readMap() const {
    const TarnCef::Plugin& reading = *plugin;
    return userData ? reading.userData(holder.guard()) : reading.params(holder.guard());
  }
  TarnCef::TextMap& writeMap() const {
    return userData ? plugin->userData(holder.guard()) : plugin->params(holder.guard());
  }

  TarnCef::HandleLockHolder holder;
  TarnCef::PluginRef plugin;
  bool userData;
  TarnCef::TextMap::const_iterator position;
};

namespace TarnCef {

// Appends to the list every maximal run of characters of the text that holds none of the
// delimiter characters (a zero-terminated text); nothing for a null list.
void splitByDelimiters(std::string_view text, const char* delimiters, TarnCefStringList list);

}  // namespace TarnCef

// References between plugins: values that hold another plugin's name (or a "List(...)" of names),
// and rewriting them when a plugin is renamed or deleted.
#pragma once

#include "scene/Plugin.h"
#include "scene/PluginMeta.h"
#include "scene/ValueText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TarnCef {

class PluginContainer;

// Replaces a name or the name prefix of a child: a value equal to the old name becomes the new
// name; a value beginning with the old name and "/" gets the new name in place of the old one. With
// an empty new name (a deletion) both forms are cleared. False, unchanged, for an empty value or
// one already equal to the new name; true when the value changed.
bool swapNamePrefix(std::string& value, const std::string& oldName, const std::string& newName);

// The byte-wise order of two keys (as std::string::compare), settled by their first bytes where
// those differ, as they mostly do between the keys of one class: no call for most pairs. A
// string's data is terminated, so an empty key reads its terminator and goes on to the full
// comparison.
inline int compareKeys(const std::string& a, const std::string& b) {
  const unsigned char first = static_cast<unsigned char>(a.data()[0]);
  const unsigned char other = static_cast<unsigned char>(b.data()[0]);
  if (first != other) return first < other ? -1 : 1;
  return a.compare(b);
}

// Calls visit(value, description) for every entry of the map whose key is one of the keys (with
// their descriptions, in byte-wise key order). A few keys are looked up in a large map; a small map
// is walked beside the keys.
template <typename Keys, typename Map, typename Visit>
void forEachKeyedEntry(const Keys& keys, Map& map, Visit& visit) {
  if (map.empty() || keys.empty()) return;
  if (keys.size() * 4 < map.size()) {
    for (const auto& [key, info] : keys) {
      const auto entry = map.find(key);
      if (entry != map.end()) visit(entry->second, *info);
    }
    return;
  }
  // Both run in byte-wise key order: one walk over the two, the smaller key stepping on.
  auto key = keys.begin();
  for (auto entry = map.begin(); entry != map.end() && key != keys.end();) {
    const int order = compareKeys(entry->first, key->first);
    if (order < 0) {
      ++entry;
    } else if (order > 0) {
      ++key;
    } else {
      visit(entry->second, *key->second);
      ++entry;
      ++key;
    }
  }
}

// The walk over the reference entries with the summary of the plugin's class already at hand: for
// walks over many plugins that look a class up once for all of its plugins (see
// ClassSummaryCache).
template <typename Map, typename Visit>
void forEachReferenceEntryOf(const ClassSummary& summary, Map& map, Visit& visit) {
  forEachKeyedEntry(summary.referenceKeys, map, visit);
}

// Whether the value of a texture-frame parameter names a plugin (its frame, or a texture the
// refresh is to take in) rather than holding a colour or a number: a name holds "/", they never do.
// The refresh tells a taken-in texture by the same sign.
inline bool isFrameLink(std::string_view value) {
  return value.find('/') != std::string_view::npos;
}

// Calls visit(value, description) for every texture-frame parameter of a plugin's parameter map
// whose value names a plugin (ClassSummary::frameKeys).
template <typename Map, typename Visit>
void forEachFrameLinkOf(const ClassSummary& summary, Map& params, Visit& visit) {
  if (summary.frameKeys.empty()) return;
  auto links = [&visit](auto& value, const ParamInfo& meta) {
    if (isFrameLink(value)) visit(value, meta);
  };
  forEachKeyedEntry(summary.frameKeys, params, links);
}

// Every link of a plugin to another: its reference entries (the parameters', then the user data's,
// each in key order), then its frame links. What renames, deletions and copies rewrite.
template <typename Map, typename Visit>
void forEachLinkOf(const ClassSummary& summary, Map& params, Map& userData, Visit& visit) {
  forEachReferenceEntryOf(summary, params, visit);
  forEachReferenceEntryOf(summary, userData, visit);
  forEachFrameLinkOf(summary, params, visit);
}

// Whether a frame parameter's value names the holder's own frame, "<holder>/<key>", as the refresh
// points it. Such a link is found from the names alone: it moves with its holder, and the frame's
// own name gives its holder (its parent). The referrer index leaves these out (the most of all
// frame links), so that making and reading scenes of materials indexes no more than before.
inline bool isOwnFrameLink(std::string_view holder, std::string_view key, std::string_view value) {
  return value.size() == holder.size() + 1 + key.size() && value[holder.size()] == '/' &&
         value.compare(0, holder.size(), holder) == 0 &&
         value.compare(holder.size() + 1, key.size(), key) == 0;
}

// The links the referrer index keeps of a plugin named `holder`: forEachLinkOf without its own
// frame links.
template <typename Map, typename Visit>
void forEachIndexedLinkOf(const ClassSummary& summary, std::string_view holder, Map& params,
                          Map& userData, Visit& visit) {
  forEachReferenceEntryOf(summary, params, visit);
  forEachReferenceEntryOf(summary, userData, visit);
  auto others = [&](auto& value, const ParamInfo& meta) {
    if (!isOwnFrameLink(holder, meta.name, value)) visit(value, meta);
  };
  forEachFrameLinkOf(summary, params, others);
}

// Calls visit(value, description) for every entry of one of the plugin's maps (a TextMap, const
// or not) whose metadata names plugins, in key order. The class's few reference keys are looked up
// in a large map; a small map is walked with each key looked up among them.
template <typename Map, typename Visit>
void forEachReferenceEntry(const Plugin& plugin, Map& map, Visit visit) {
  if (map.empty()) return;
  const ClassSummary* summary = getClassSummary(plugin.className());
  if (summary) forEachReferenceEntryOf(*summary, map, visit);
}

// Runs the rewrite on every plugin-reference entry of one of the plugin's maps: on each item of a
// list value (the list is written anew with listToText, which drops empty items, when an item
// changed) or on the single value. The rewrite returns whether it changed its text. Entries without
// metadata and value entries are never touched.
void rewriteReferenceEntries(const Plugin& plugin, TextMap& map,
                             const std::function<bool(std::string&)>& rewrite);

template <typename Rewrite>
void rewriteReferenceList(std::string& value, Rewrite& rewrite);

// Runs the rewrite on one plugin-reference value: on each item of a list value (written anew with
// listToText, which drops empty items, when an item changed) or on the single value.
template <typename Rewrite>
void rewriteReferenceValue(std::string& value, bool isList, Rewrite& rewrite) {
  if (isList) {
    rewriteReferenceList(value, rewrite);
  } else {
    rewrite(value);
  }
}

// The list part of rewriteReferenceValue, apart, so that the single value's path stays small.
template <typename Rewrite>
void rewriteReferenceList(std::string& value, Rewrite& rewrite) {
  std::vector<std::string> items;
  parseListValue(value, items);
  bool changed = false;
  for (auto& item : items) changed |= rewrite(item);
  if (changed) value = listToText(items);
}

// The same with the summary of the plugin's class at hand and the rewrite called directly.
template <typename Rewrite>
void rewriteReferenceEntriesOf(const ClassSummary& summary, TextMap& map, Rewrite& rewrite) {
  auto visit = [&rewrite](std::string& value, const ParamInfo& meta) {
    rewriteReferenceValue(value, meta.isList, rewrite);
  };
  forEachReferenceEntryOf(summary, map, visit);
}

// Rewrites every plugin-reference entry of one of the plugin's maps (list values item by item;
// items that become empty are dropped). An empty new name in a "BRDFLayered" plugin is written as
// "0". Entries without metadata and value entries are never touched. The caller holds the
// container's lock.
void rewritePluginReferences(PluginContainer& container, Plugin& plugin, TextMap& map,
                             const std::string& oldName, const std::string& newName);

// Every link of the plugin (forEachLinkOf) to the old name or below it: references as
// rewritePluginReferences rewrites them, frame links by swapNamePrefix (with an empty new name,
// cleared). The guard is that of the lock of the plugin's container, which the caller holds.
void rewritePluginLinks(const CriticalSectionLock& held, PluginContainer& container, Plugin& plugin,
                        const std::string& oldName, const std::string& newName);

// The key of the holder's frame parameter that names the frame as the holder's own (the key of
// "<holder>/<key>", when that parameter holds it), or null. The guard is that of the lock of the
// holder's container.
const std::string* ownFrameKeyOf(const CriticalSectionLock& held, const Plugin& holder,
                                 std::string_view frameName);

// The holder moved from one name to another: its own frame links follow ("<from>/<key>" becomes
// "<to>/<key>"), and a link that names "<to>/<key>" already is read again as the holder's own. The
// guard is that of the lock of the holder's container.
void moveOwnFrameLinks(const CriticalSectionLock& held, Plugin& holder, const std::string& from,
                       const std::string& to);

// Copies the source when it is the old prefix or lies below it: the copy's name is the source's
// with the old prefix swapped for the new one, its maps are copies of the source's with links
// (references and frame links) into the old prefix pointed at the new one (links elsewhere stay
// shared). The out name
// receives the copy's name. True without copying (out name untouched) for a source outside the
// prefix; false when the copy's name is taken or not valid. The caller holds the container's lock.
bool copyPluginRenamed(const CriticalSectionLock& held, PluginContainer& container,
                       const Plugin& source, const std::string& oldPrefix,
                       const std::string& newPrefix, std::string& outName);

}  // namespace TarnCef

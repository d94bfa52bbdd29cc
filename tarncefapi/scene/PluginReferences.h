// References between plugins: values that hold another plugin's name (or a "List(...)" of names),
// and rewriting them when a plugin is renamed or deleted.
#pragma once

#include "scene/Plugin.h"

#include <functional>
#include <string>

namespace TarnCef {

class PluginContainer;

// Replaces a name or the name prefix of a child: a value equal to the old name becomes the new
// name; a value beginning with the old name and "/" gets the new name in place of the old one. With
// an empty new name (a deletion) both forms are cleared. False, unchanged, for an empty value or
// one already equal to the new name; true when the value changed.
bool swapNamePrefix(std::string& value, const std::string& oldName, const std::string& newName);

// Runs the rewrite on every plugin-reference entry of one of the plugin's maps: on each item of a
// list value (the list is written anew with listToText, which drops empty items, when an item
// changed) or on the single value. The rewrite returns whether it changed its text. Entries without
// metadata and value entries are never touched.
void rewriteReferenceEntries(const Plugin& plugin, TextMap& map,
                             const std::function<bool(std::string&)>& rewrite);

// Rewrites every plugin-reference entry of one of the plugin's maps (list values item by item;
// items that become empty are dropped). An empty new name in a "BRDFLayered" plugin is written as
// "0". Entries without metadata and value entries are never touched. The caller holds the
// container's lock.
void rewritePluginReferences(PluginContainer& container, Plugin& plugin, TextMap& map,
                             const std::string& oldName, const std::string& newName);

// Copies the source when it is the old prefix or lies below it: the copy's name is the source's
// with the old prefix swapped for the new one, its maps are copies of the source's with references
// into the old prefix pointed at the new one (references elsewhere stay shared). The out name
// receives the copy's name. True without copying (out name untouched) for a source outside the
// prefix; false when the copy's name is taken or not valid. The caller holds the container's lock.
bool copyPluginRenamed(const CriticalSectionLock& held, PluginContainer& container,
                       const Plugin& source, const std::string& oldPrefix,
                       const std::string& newPrefix, std::string& outName);

}  // namespace TarnCef

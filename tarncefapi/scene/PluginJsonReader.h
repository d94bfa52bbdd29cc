// Reading plugin JSON (one plugin object, or an array of them, as the writer makes them) into a
// container.
#pragma once

#include <map>
#include <string>

namespace TarnCef {

class PluginContainer;

// Reads the text into a private helper scene and, when every element was read, merges it into the
// container (see mergeHelperScene). Create mode adds new plugins, made with the metadata defaults,
// and gives a clashing top-level name a unique one; update mode updates the plugins of the same
// names, and creates a missing one only with createWhenMissing. Values the metadata check refuses
// are dropped without a word. The out text receives the main plugin's name, or on failure its
// error text (a text that does not parse: the parser's message, quoting the text from the token it
// stopped in; an element that is no object and a version above the metadata's: the line that also
// goes to the debugger output). Every read that reads no plugin fails with a text, an empty list
// too; no text ends in a line end. A failed read leaves the container untouched. Holds the
// container's lock for the whole read.
bool parsePluginJson(const std::string& text, bool createWhenMissing, bool noExport,
                     PluginContainer& container, std::string& outMainName, bool updateMode);

// Name as read -> sanitised name, for names that sanitising changed.
using NameRemap = std::map<std::string, std::string>;

// Points the plugin references of the container's plugins that name a plugin as read (or one of its
// children) at the sanitised name. Names match literally and whole: a value (or list item) equal to
// a name as read, or beginning with it and "/"; the longest such name wins.
void applyNameRemap(const NameRemap& remap, PluginContainer& container);

}  // namespace TarnCef

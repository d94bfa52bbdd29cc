// Handles of tarncefapi in the module's hands, and the small helpers that turn them into native
// text and back. Every helper that makes a handle frees it on every way out, also when the
// tarncefapi call reports false. The helpers run on any thread; the handles they make are not
// shared.
#pragma once

#include "pim/TarnCefApi.h"

#include <string>
#include <utility>
#include <vector>

namespace pim {

// One pointer-sized field holding a handle or null.
template <class Handle>
struct HandleHolder {
  Handle handle = nullptr;
};
using StringHolder = HandleHolder<TarnCefString>;
using StringListHolder = HandleHolder<TarnCefStringList>;
using SceneHolder = HandleHolder<TarnCefScene*>;

// TarnCef_stringDelete of the held string; the holder becomes null.
void releaseString(StringHolder& holder);
// TarnCef_stringListDelete of the held list; the holder becomes null.
void releaseStringList(StringListHolder& holder);
// Null without freeing (ownership passed elsewhere).
template <class Handle>
void clearHolder(HandleHolder<Handle>& holder) {
  holder.handle = nullptr;
}
// The active scene (TarnCef_sceneGetActive) or null; a scene is borrowed, never freed.
void activeSceneHolder(SceneHolder& holder);

// A string handle owned by a scope: made with TarnCef_stringNew of the text, freed when the scope
// ends (also when an exception passes).
class ScopedString {
 public:
  explicit ScopedString(const char* text = "");
  ~ScopedString() { releaseString(holder_); }
  ScopedString(const ScopedString&) = delete;
  ScopedString& operator=(const ScopedString&) = delete;
  TarnCefString get() const { return holder_.handle; }
  std::string text() const;

 private:
  StringHolder holder_;
};

// A string list owned by a scope (TarnCef_stringListNew; freed when the scope ends).
class ScopedStringList {
 public:
  ScopedStringList();
  ~ScopedStringList() { releaseStringList(holder_); }
  ScopedStringList(const ScopedStringList&) = delete;
  ScopedStringList& operator=(const ScopedStringList&) = delete;
  TarnCefStringList get() const { return holder_.handle; }

 private:
  StringListHolder holder_;
};

// A copy of the text of a string handle ("" for null).
std::string stringText(TarnCefString handle);

// The plugin's name (through a temporary string handle).
std::string pluginName(TarnCefPlugin* plugin);

// The ";"-joined addresses of the enabled distributed-rendering hosts; false, text untouched, when
// TarnCef_drManagerGetEnabledHosts reports false.
bool enabledDrHosts(std::string& out);

// A plugin with the scene it belongs to.
using PluginInScene = std::pair<TarnCefPlugin*, TarnCefScene*>;

// Appends, for each name that TarnCef_sceneFindPluginsByType lists for the type, the plugin of that
// name (TarnCef_sceneGetPlugin, may be null) with the scene, in list order; false, nothing
// appended, when the export reports false (no plugin of the type).
bool findPluginsOfType(const SceneHolder& scene, const std::string& type,
                       std::vector<PluginInScene>& out);

// The scene of that name (TarnCef_sceneGet) or null.
TarnCefScene* sceneByName(const std::string& name);

}  // namespace pim

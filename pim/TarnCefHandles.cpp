/*
 * Wraps the C-style handle calls of tarncefapi so that callers receive std::string and std::vector
 * values. The helpers create a scoped string or list, let the library fill it, copy the content
 * out, and leave the release to the destructor. All of them call through the TarnCefApi table, so
 * it must be bound first.
 */
#include "pim/TarnCefHandles.h"

namespace pim {

// Clearing the holder makes a second release do nothing instead of freeing the handle twice.
void releaseString(StringHolder& holder) {
  if (holder.handle) TarnCefApi.TarnCef_stringDelete(holder.handle);
  holder.handle = nullptr;
}

void releaseStringList(StringListHolder& holder) {
  if (holder.handle) TarnCefApi.TarnCef_stringListDelete(holder.handle);
  holder.handle = nullptr;
}

void activeSceneHolder(SceneHolder& holder) { holder.handle = TarnCefApi.TarnCef_sceneGetActive(); }

ScopedString::ScopedString(const char* text) {
  holder_.handle = TarnCefApi.TarnCef_stringNew(text);
}

std::string ScopedString::text() const { return stringText(holder_.handle); }

ScopedStringList::ScopedStringList() { holder_.handle = TarnCefApi.TarnCef_stringListNew(); }

std::string stringText(TarnCefString handle) {
  const char* text = handle ? TarnCefApi.TarnCef_stringCStr(handle) : nullptr;
  // The copy is made while the handle is alive, so the result stays valid after its release.
  return text ? std::string(text) : std::string();
}

std::string pluginName(TarnCefPlugin* plugin) {
  ScopedString name("");
  TarnCefApi.TarnCef_pluginGetName(plugin, name.get());
  return name.text();
}

bool enabledDrHosts(std::string& out) {
  ScopedString hosts("");
  if (!TarnCefApi.TarnCef_drManagerGetEnabledHosts(hosts.get())) return false;
  // Reached only on success, so a failed call leaves the caller's text as it was.
  out = hosts.text();
  return true;
}

bool findPluginsOfType(const SceneHolder& scene, const std::string& type,
                       std::vector<PluginInScene>& out) {
  ScopedStringList names;
  if (!TarnCefApi.TarnCef_sceneFindPluginsByType(scene.handle, type.c_str(), names.get())) {
    return false;
  }
  const size_t count = TarnCefApi.TarnCef_stringListSize(names.get());
  // The results are appended, so existing elements count too: 2 present and 3 found reserve room
  // for 5.
  out.reserve(out.size() + count);
  for (size_t i = 0; i < count; ++i) {
    const char* name = TarnCefApi.TarnCef_stringListGetItem(names.get(), int32_t(i));
    // The item text is used at once, while the list that supplied it is still alive. A null item
    // is replaced, so the lookup never receives a null name.
    out.emplace_back(TarnCefApi.TarnCef_sceneGetPlugin(scene.handle, name ? name : ""),
                     scene.handle);
  }
  return true;
}

TarnCefScene* sceneByName(const std::string& name) {
  return TarnCefApi.TarnCef_sceneGet(name.c_str());
}

}  // namespace pim

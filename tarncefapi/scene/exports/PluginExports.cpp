// One-plugin exports of the C interface: the record's name, class, type, no-export flag and value
// texts, and the validated writes through its scene.
//
// A record's values are guarded by the lock of the scene that owns it; these exports take that lock
// themselves, so a host that reads a plugin while the UI's poll thread edits the same scene needs
// no lock of its own.
#include "scene/exports/ExportCall.h"
#include "scene/exports/ContainerLockHolder.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/PluginKeeper.h"
#include "scene/exports/SceneKeeper.h"

#include "scene/PluginOwnerLock.h"
#include "scene/Scene.h"
#include "scene/TexFrames.h"

using TarnCef::cBool;
using TarnCef::ContainerLockHolder;
using TarnCef::exportCall;
using TarnCef::Plugin;
using TarnCef::PluginOwnerLock;

namespace {

// Copies one field of the record into the string under the owner's lock.
TarnCefString readField(const char* exportName, TarnCefPlugin* plugin, TarnCefString out,
                        const std::string& (Plugin::*field)() const) {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !TarnCef::liveHandle(out)) return out;
  return exportCall(exportName, out, [&] {
    PluginOwnerLock lock(*plugin);
    out->text = (plugin->*field)();
    return out;
  });
}

// A value text of one of the record's maps into the string; false, string unchanged, when the map
// does not hold the key.
TarnCefBool readValue(const char* exportName, TarnCefPlugin* plugin, const char* key,
                      TarnCefString out, bool fromUserData) {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !key || !TarnCef::liveHandle(out)) return 0;
  return exportCall(exportName, TarnCefBool{0}, [&] {
    std::string value;
    if (!plugin->readText(key, value, fromUserData)) return cBool(false);
    out->text = std::move(value);
    return cBool(true);
  });
}

// A validated write of a parameter or user-data value through the scene, then the refresh of the
// plugin's texture frames (whose result does not count). The scene's lock is held throughout, so
// the plugin keeps its name between the write and the refresh. The write goes by the plugin's name:
// a plugin the scene does not hold (one of another scene, one that left this scene while another
// took its name) is refused, never a write to the plugin of that name.
TarnCefBool writeValue(const char* exportName, TarnCefScene* scene, TarnCefPlugin* plugin,
                       const char* key, const char* value, bool toUserData) {
  const TarnCef::SceneKeeper keeper(scene);
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!keeper || !pluginKept || !key || !value) return 0;
  return exportCall(exportName, TarnCefBool{0}, [&] {
    ContainerLockHolder lock(*scene);
    if (plugin->owner() != scene) return cBool(false);
    const std::string name = plugin->name();
    const bool written =
        toUserData ? scene->setUserData(name, key, value) : scene->setParam(name, key, value);
    if (!written) return cBool(false);
    TarnCef::refreshTexFrames(*scene, name);
    return cBool(true);
  });
}

}  // namespace

extern "C" {

TarnCefString TarnCef_pluginGetName(TarnCefPlugin* plugin, TarnCefString out) noexcept {
  return readField(__func__, plugin, out, &Plugin::name);
}

TarnCefString TarnCef_pluginGetClass(TarnCefPlugin* plugin, TarnCefString out) noexcept {
  return readField(__func__, plugin, out, &Plugin::className);
}

TarnCefString TarnCef_pluginGetType(TarnCefPlugin* plugin, TarnCefString out) noexcept {
  return readField(__func__, plugin, out, &Plugin::type);
}

TarnCefBool TarnCef_pluginGetNoExport(TarnCefPlugin* plugin) noexcept {
  const TarnCef::PluginKeeper pluginKept(plugin);
  return cBool(pluginKept && plugin->noExport());
}

TarnCefBool TarnCef_pluginSetNoExport(TarnCefPlugin* plugin, TarnCefBool flag) noexcept {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept) return 0;
  plugin->setNoExport(flag != 0);
  return 1;
}

TarnCefBool TarnCef_pluginGetParam(TarnCefPlugin* plugin, const char* param,
                                   TarnCefString out) noexcept {
  return readValue(__func__, plugin, param, out, false);
}

TarnCefBool TarnCef_pluginGetUserData(TarnCefPlugin* plugin, const char* key,
                                      TarnCefString out) noexcept {
  return readValue(__func__, plugin, key, out, true);
}

TarnCefBool TarnCef_pluginSetParam(TarnCefScene* scene, TarnCefPlugin* plugin, const char* param,
                                   const char* value) noexcept {
  return writeValue(__func__, scene, plugin, param, value, false);
}

TarnCefBool TarnCef_pluginSetUserData(TarnCefScene* scene, TarnCefPlugin* plugin, const char* key,
                                      const char* value) noexcept {
  return writeValue(__func__, scene, plugin, key, value, true);
}

}  // extern "C"

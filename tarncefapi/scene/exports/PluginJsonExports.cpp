// Plugin JSON exports of the C interface: one plugin, a plugin with everything it references (as a
// map of objects or one array), written from the records under their scene's lock.
#include "scene/exports/ExportCall.h"
#include "scene/exports/ContainerLockHolder.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/PluginKeeper.h"
#include "scene/exports/SceneKeeper.h"

#include "scene/PluginJsonWriter.h"
#include "scene/Scene.h"

using TarnCef::cBool;
using TarnCef::ContainerLockHolder;
using TarnCef::exportCall;

extern "C" {

TarnCefBool TarnCef_sceneGetPluginJSON(TarnCefScene* scene, const char* name,
                                       TarnCefString out) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !name || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    std::string json;
    if (!scene->getPluginJson(name, json)) return cBool(false);
    out->text = std::move(json);
    return cBool(true);
  });
}

TarnCefBool TarnCef_sceneGetPluginFullJSON(TarnCefScene* scene, const char* name,
                                           TarnCefStringMap out) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !name || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    // A missing plugin is a failure whatever the map held before.
    ContainerLockHolder lock(*scene);
    if (!scene->hasPlugin(name)) return cBool(false);
    TarnCef::getPluginFullJson(*scene, name, out->entries);
    return cBool(!out->entries.empty());
  });
}

TarnCefBool TarnCef_sceneGetPluginFullJSONString(TarnCefScene* scene, const char* name,
                                                 TarnCefString out) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !name || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    std::string json;
    if (!TarnCef::getPluginFullJsonString(*scene, name, json)) return cBool(false);
    out->text = std::move(json);
    return cBool(true);
  });
}

TarnCefBool TarnCef_pluginGetJSON(TarnCefPlugin* plugin, TarnCefString out) noexcept {
  const TarnCef::PluginKeeper pluginKept(plugin);
  if (!pluginKept || !TarnCef::liveHandle(out)) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    std::string json;
    plugin->toJson(json);
    out->text = std::move(json);
    return cBool(true);
  });
}

}  // extern "C"

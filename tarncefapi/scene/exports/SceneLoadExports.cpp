// Loading and updating exports of the C interface: tnmat/tnopt XML texts and files and plugin JSON
// read into a scene; each gives the main plugin read.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/Scene.h"
#include "scene/exports/SceneKeeper.h"

#include <functional>

using TarnCef::exportCall;

namespace {

// Runs one read that names its main plugin and gives that plugin as the scene holds it afterwards,
// or null when the read failed or a host handler of its events deleted the scene.
TarnCefPlugin* mainPluginOf(TarnCefScene* scene, const TarnCef::SceneKeeper& keeper,
                            const std::function<bool(std::string& mainName)>& read) {
  std::string mainName;
  if (!read(mainName) || keeper.lastHolder()) return nullptr;
  return scene->getPlugin(mainName);
}

// The JSON reads: on failure the reader's message (left in the main name) goes to the error string
// when one is given.
TarnCefPlugin* jsonMainPluginOf(TarnCefScene* scene, const TarnCef::SceneKeeper& keeper,
                                TarnCefString error,
                                const std::function<bool(std::string& mainName)>& read) {
  std::string mainName;
  if (read(mainName)) return keeper.lastHolder() ? nullptr : scene->getPlugin(mainName);
  if (TarnCef::liveHandle(error)) error->text = std::move(mainName);
  return nullptr;
}

}  // namespace

extern "C" {

TarnCefPlugin* TarnCef_sceneLoadXml(TarnCefScene* scene, const char* xml,
                                    TarnCefBool notify) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !xml) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return mainPluginOf(scene, keeper,
                        [&](std::string& main) { return scene->loadXml(xml, main, notify != 0); });
  });
}

TarnCefPlugin* TarnCef_sceneLoadXmlFromFile(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return mainPluginOf(scene, keeper,
                        [&](std::string& main) { return scene->loadXmlFile(path, main, true); });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateXml(TarnCefScene* scene, const char* xml) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !xml) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return mainPluginOf(scene, keeper,
                        [&](std::string& main) { return scene->updateXml(xml, main, true); });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateXmlFromFile(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return mainPluginOf(scene, keeper,
                        [&](std::string& main) { return scene->updateXmlFile(path, main, true); });
  });
}

TarnCefPlugin* TarnCef_sceneLoadJSON(TarnCefScene* scene, const char* json, TarnCefBool noExport,
                                     TarnCefString error) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !json) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return jsonMainPluginOf(scene, keeper, error, [&](std::string& main) {
      return scene->loadJson(json, main, noExport != 0, true);
    });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateJSON(TarnCefScene* scene, const char* json,
                                       TarnCefBool createWhenMissing, TarnCefBool noExport,
                                       TarnCefString error) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !json) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return jsonMainPluginOf(scene, keeper, error, [&](std::string& main) {
      return scene->updateJson(json, main, createWhenMissing != 0, noExport != 0, true);
    });
  });
}

}  // extern "C"

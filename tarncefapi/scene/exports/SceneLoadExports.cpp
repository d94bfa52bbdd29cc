// Loading and updating exports of the C interface: tnmat/tnopt XML texts and files and plugin JSON
// read into a scene; each gives the main plugin read, or null with its reason (the error string of
// the JSON reads, the debugger output for the others), whatever other threads do meanwhile.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/AssetXmlReader.h"
#include "scene/DebugOutput.h"
#include "scene/Scene.h"
#include "scene/exports/SceneKeeper.h"

#include <functional>

using TarnCef::exportCall;

namespace {

using TarnCef::PluginRef;

// A read that names its main plugin and catches its record in the same hold of the scene's lock
// as the merge (AssetLoadOptions::mainRecord).
using Read = std::function<bool(std::string& mainName, PluginRef& mainRecord)>;

// Why a read that succeeded has no plugin to give; empty when it has one. The read caught its main
// plugin before any event fired, but a handler of those events, or another thread, may have
// deleted the scene or the plugin since.
std::string whyNoMainPlugin(TarnCefScene* scene, const TarnCef::SceneKeeper& keeper,
                            const std::string& mainName, const PluginRef& mainRecord) {
  if (keeper.lastHolder() || scene->deletedFromProcess())
    return "the scene was deleted before the load of " + mainName + " returned";
  if (!mainRecord || mainRecord->owner() != scene)
    return "the plugin " + mainName + " left the scene before its load returned";
  return std::string();
}

// Runs one XML read and gives its main plugin as the scene holds it afterwards, or null: a read
// that failed has said why on the debugger output, and so does this when the main plugin went
// before the load returned.
TarnCefPlugin* mainPluginOf(const char* exportName, TarnCefScene* scene,
                            const TarnCef::SceneKeeper& keeper, const Read& read) {
  std::string mainName;
  PluginRef mainRecord;
  if (!read(mainName, mainRecord)) return nullptr;
  const std::string why = whyNoMainPlugin(scene, keeper, mainName, mainRecord);
  if (why.empty()) return mainRecord.get();
  TarnCef::debugOutput(std::string(exportName) + ": " + why);
  return nullptr;
}

// The JSON reads: on failure the reader's message (left in the main name), or why the main plugin
// went, goes to the error string when one is given; so does the reason of an internal failure.
TarnCefPlugin* jsonMainPluginOf(TarnCefScene* scene, const TarnCef::SceneKeeper& keeper,
                                TarnCefString error, const Read& read) {
  std::string mainName;
  PluginRef mainRecord;
  std::string why;
  try {
    if (read(mainName, mainRecord)) {
      why = whyNoMainPlugin(scene, keeper, mainName, mainRecord);
      if (why.empty()) return mainRecord.get();
    } else {
      why = std::move(mainName);
    }
  } catch (const std::exception& failure) {
    if (TarnCef::liveHandle(error)) error->text = failure.what();
    throw;
  }
  if (TarnCef::liveHandle(error)) error->text = std::move(why);
  return nullptr;
}

}  // namespace

extern "C" {

TarnCefPlugin* TarnCef_sceneLoadXml(TarnCefScene* scene, const char* xml,
                                    TarnCefBool notify) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !xml) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&, exportName = __func__] {
    return mainPluginOf(exportName, scene, keeper, [&](std::string& main, PluginRef& record) {
      return TarnCef::loadAssetXmlText(xml, *scene, main, notify != 0, false, &record);
    });
  });
}

TarnCefPlugin* TarnCef_sceneLoadXmlFromFile(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&, exportName = __func__] {
    return mainPluginOf(exportName, scene, keeper, [&](std::string& main, PluginRef& record) {
      return scene->loadXmlFile(path, main, true, &record);
    });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateXml(TarnCefScene* scene, const char* xml) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !xml) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&, exportName = __func__] {
    return mainPluginOf(exportName, scene, keeper, [&](std::string& main, PluginRef& record) {
      return TarnCef::loadAssetXmlText(xml, *scene, main, true, true, &record);
    });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateXmlFromFile(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&, exportName = __func__] {
    return mainPluginOf(exportName, scene, keeper, [&](std::string& main, PluginRef& record) {
      return TarnCef::loadAssetFile(path, *scene, main, true, true, &record);
    });
  });
}

TarnCefPlugin* TarnCef_sceneLoadJSON(TarnCefScene* scene, const char* json, TarnCefBool noExport,
                                     TarnCefString error) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !json) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return jsonMainPluginOf(scene, keeper, error, [&](std::string& main, PluginRef& record) {
      return scene->readJson(json, main, true, noExport != 0, true, false, &record);
    });
  });
}

TarnCefPlugin* TarnCef_sceneUpdateJSON(TarnCefScene* scene, const char* json,
                                       TarnCefBool createWhenMissing, TarnCefBool noExport,
                                       TarnCefString error) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !json) return nullptr;
  return exportCall(__func__, static_cast<TarnCefPlugin*>(nullptr), [&] {
    return jsonMainPluginOf(scene, keeper, error, [&](std::string& main, PluginRef& record) {
      return scene->readJson(json, main, createWhenMissing != 0, noExport != 0, true, true,
                             &record);
    });
  });
}

}  // extern "C"

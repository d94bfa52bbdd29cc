// File exports of the C interface: the scene's path, its search folders and the file search, the
// referenced files and the packing of a scene, and the tnmat and tnopt files. The scene's search
// folders, its cache of resolved files and its values are read and written under the scene's lock
// (the scene operations take it themselves), since the host calls these exports while the UI's poll
// thread may search or pack the same scene.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"
#include "scene/exports/SceneKeeper.h"

#include "scene/Scene.h"

using TarnCef::cBool;
using TarnCef::exportCall;

extern "C" {

void TarnCef_sceneSetPath(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return;
  exportCall(__func__, [&] { scene->setPath(path); });
}

void TarnCef_sceneAddSearchPath(TarnCefScene* scene, const char* folder) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !folder) return;
  exportCall(__func__, [&] { scene->addSearchPath(folder); });
}

void TarnCef_sceneClearSearchPaths(TarnCefScene* scene) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return;
  exportCall(__func__, [&] { scene->clearSearchPaths(); });
}

void TarnCef_sceneFindFile(TarnCefScene* scene, const char* path, TarnCefString out) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path || !TarnCef::liveHandle(out)) return;
  exportCall(__func__, [&] {
    // The search leaves the text alone when it has nothing to say (an empty path).
    std::string resolved = out->text;
    scene->findFile(path, resolved, 1);
    out->text = std::move(resolved);
  });
}

void TarnCef_sceneFindFiles(TarnCefScene* scene, TarnCefStringList out) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !TarnCef::liveHandle(out)) return;
  exportCall(__func__, [&] {
    std::vector<std::string> files;
    scene->collectExistingFiles(files, std::nullopt);
    out->items = std::move(files);
  });
}

void TarnCef_sceneSearchForFiles(TarnCefScene* scene, int32_t depth) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return;
  exportCall(__func__, [&] { scene->searchForFiles(depth, true); });
}

void TarnCef_scenePackScene(TarnCefScene* scene, const char* archiver, const char* zipPath,
                            const char* sceneFile, TarnCefStringList files) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !archiver || !zipPath || !sceneFile) return;
  exportCall(__func__, [&] {
    scene->packScene(archiver, zipPath, sceneFile,
                     TarnCef::liveHandle(files) ? &files->items : nullptr);
  });
}

TarnCefBool TarnCef_sceneSaveTNmat(TarnCefScene* scene, const char* pluginName,
                                   const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !pluginName || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    return cBool(scene->saveTNmatWithMaps(pluginName, path, std::nullopt));
  });
}

TarnCefBool TarnCef_sceneSaveTNopt(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] { return cBool(scene->saveTNopt(path)); });
}

TarnCefBool TarnCef_sceneLoadTNopt(TarnCefScene* scene, const char* path) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] { return cBool(scene->loadTNopt(path, true)); });
}

}  // extern "C"

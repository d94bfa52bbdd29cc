// File exports of the C interface: the scene's path, its search folders and the file search, and
// the tnopt files of the render settings.
//
// The search folders and the cache of resolved files have no lock of their own: these exports hold
// the scene's lock around them, since the host calls them while the UI's poll thread may search
// the same scene.
#include "scene/exports/ExportCall.h"
#include "scene/exports/HandleObjects.h"

#include "scene/Scene.h"

using TarnCef::cBool;
using TarnCef::ContainerLockHolder;
using TarnCef::exportCall;

extern "C" {

void TarnCef_sceneSetPath(TarnCefScene* scene, const char* path) noexcept {
  if (!scene || !path) return;
  exportCall(__func__, [&] { scene->setPath(path); });
}

void TarnCef_sceneAddSearchPath(TarnCefScene* scene, const char* folder) noexcept {
  if (!scene || !folder) return;
  exportCall(__func__, [&] {
    ContainerLockHolder lock(*scene);
    scene->addSearchPath(folder);
  });
}

void TarnCef_sceneClearSearchPaths(TarnCefScene* scene) noexcept {
  if (!scene) return;
  exportCall(__func__, [&] {
    ContainerLockHolder lock(*scene);
    scene->clearSearchPaths();
  });
}

void TarnCef_sceneFindFile(TarnCefScene* scene, const char* path, TarnCefString out) noexcept {
  if (!scene || !path || !out) return;
  exportCall(__func__, [&] {
    // The search leaves the text alone when it has nothing to say (an empty path).
    std::string resolved = out->text;
    {
      ContainerLockHolder lock(*scene);
      scene->findFile(path, resolved, 1);
    }
    out->text = std::move(resolved);
  });
}

TarnCefBool TarnCef_sceneSaveTNmat(TarnCefScene* scene, const char* pluginName,
                                   const char* path) noexcept {
  if (!scene || !pluginName || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] {
    return cBool(scene->saveTNmat(pluginName, path, std::nullopt, std::nullopt));
  });
}

TarnCefBool TarnCef_sceneSaveTNopt(TarnCefScene* scene, const char* path) noexcept {
  if (!scene || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] { return cBool(scene->saveTNopt(path)); });
}

TarnCefBool TarnCef_sceneLoadTNopt(TarnCefScene* scene, const char* path) noexcept {
  if (!scene || !path) return 0;
  return exportCall(__func__, TarnCefBool{0}, [&] { return cBool(scene->loadTNopt(path, true)); });
}

}  // extern "C"

/*
 * Keeps one renderer and one private scene across previews, making them on demand and giving both
 * up in shutdown. The renderer's plugins fall into two groups: the remembered ones of its base
 * scene, and those brought in by a preview. rememberScenePlugins must therefore run after the base
 * scene is loaded and before a preview is transferred, or deleteForeignPlugins would spare the
 * previewed plugins as well.
 */
#include "bridge/PreviewHandler.h"

#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnException.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "scene/SceneManager.h"

#include <memory>

namespace TarnCef {

std::string previewSceneName(const std::string& kind) { return kind + "____dummy____scene"; }

PreviewHandler::PreviewHandler(std::string kind, const TarnRendererOptions& options)
    : options_(options), kind_(std::move(kind)) {}

PreviewHandler::~PreviewHandler() { shutdown(); }

void PreviewHandler::ensureRendererAndScene() {
  if (!renderer()) {
    try {
      // A constructor that throws leaves the atomic null, so readers without the lock see either
      // no renderer or a finished one.
      auto made = std::make_unique<Tarn::TarnRenderer>(options_);
      renderer_.store(made.release(), std::memory_order_release);
    } catch (const Tarn::TarnException&) {
      return;  // tried again at the next preview
    }
  }
  if (!scene_) scene_ = getSceneManager().createScene(previewSceneName(kind_), false);
}

bool PreviewHandler::matchesCurrent(const std::string& name) const {
  const std::string& current = currentPluginName_;
  if (name == current) return true;
  // With "wood" current, "wood/bump" matches but "wooden" does not, because a slash must follow
  // the prefix.
  return name.size() > current.size() && name.compare(0, current.size(), current) == 0 &&
         name[current.size()] == '/';
}

void PreviewHandler::rememberScenePlugins() {
  remembered_.clear();
  Tarn::TarnRenderer* r = renderer();
  if (!r || !r->handle()) return;
  for (int64_t id : Tarn::listPluginIds(r, nullptr)) {
    if (!TarnSdkApi.Tarn_TarnRenderer_pluginExistsByID(r->handle(), id)) continue;
    const char* name = TarnSdkApi.Tarn_TarnRenderer_getPluginName(r->handle(), id);
    if (name) remembered_.insert(name);
  }
}

void PreviewHandler::deleteForeignPlugins() {
  Tarn::TarnRenderer* r = renderer();
  if (!r || !r->handle()) return;
  for (int64_t id : Tarn::listPluginIds(r, nullptr)) {
    const char* name = TarnSdkApi.Tarn_TarnRenderer_getPluginName(r->handle(), id);
    // A plugin whose name cannot be read counts as foreign and is deleted too.
    if (name && remembered_.count(name)) continue;
    TarnSdkApi.Tarn_TarnRenderer_deletePluginByID(r->handle(), id, r->autoCommitFlag());
  }
}

void PreviewHandler::loadSwatch(const std::string& path) {
  remembered_.clear();
  Tarn::TarnRenderer* r = renderer();
  if (!r || !r->handle()) return;
  TarnSdkApi.Tarn_TarnRenderer_stop(r->handle());
  TarnSdkApi.Tarn_TarnRenderer_reset(r->handle(), 0);
  TarnSdkApi.Tarn_TarnRenderer_load(r->handle(), path.c_str(), r->autoCommitFlag());
  rememberScenePlugins();
}

void PreviewHandler::shutdown() {
  // The pointer becomes null before the teardown starts, so later readers get no renderer, and a
  // second call, such as the destructor's after an explicit shutdown, finds nothing to stop.
  if (Tarn::TarnRenderer* r = renderer_.exchange(nullptr, std::memory_order_acq_rel)) {
    std::unique_ptr<Tarn::TarnRenderer> owned(r);
    if (r->handle()) TarnSdkApi.Tarn_TarnRenderer_stop(r->handle());
    r->release();
  }
  if (scene_) {
    getSceneManager().deleteScene(scene_->getName());
    scene_.reset();
  }
  remembered_.clear();
}

}  // namespace TarnCef

// One kind of preview ("material" or "texture"): its renderer, the options it is made with, the
// private scene the previewed plugins are copied into, the plugin being previewed, and the names of
// the plugins that belong to the renderer's own scene (the swatch, or the fixed texture scene).
//
// Thread rules: the preview manager owns its handlers and calls them under its lock. The renderer
// pointer is also read without the lock by the host (TarnCef_getPreviewRenderer while a preview
// waits for the host's handlers), so it is an atomic.
#pragma once

#include "rendersdk/TarnRendererOptions.h"
#include "scene/Scene.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class PreviewHandler {
 public:
  PreviewHandler(std::string kind, const TarnRendererOptions& options);
  ~PreviewHandler();

  PreviewHandler(const PreviewHandler&) = delete;
  PreviewHandler& operator=(const PreviewHandler&) = delete;

  // A missing renderer is made from the options; a refusal of the SDK leaves it missing (and the
  // scene step is skipped this time). A missing preview scene is made (kind +
  // "____dummy____scene", not active); it stays missing while another scene has that name.
  void ensureRendererAndScene();

  // The name is the current plugin's or the name of one of its children (current name + "/" ...).
  bool matchesCurrent(const std::string& name) const;

  // The remembered names become the names of every plugin in the renderer.
  void rememberScenePlugins();
  // Deletes every plugin of the renderer whose name is not remembered.
  void deleteForeignPlugins();
  // Empties the renderer and reads the scene file into it (a file that does not load leaves it
  // empty); its plugins become the remembered ones.
  void loadSwatch(const std::string& path);

  // Stops, releases and deletes the renderer, and deletes the preview scene from the scene
  // manager. Options and the current plugin name stay.
  void shutdown();

  const std::string& kind() const { return kind_; }
  const TarnRendererOptions& options() const { return options_; }
  Tarn::TarnRenderer* renderer() const { return renderer_.load(std::memory_order_acquire); }
  Scene* scene() const { return scene_.get(); }
  const SceneRef& sceneRef() const { return scene_; }
  const std::string& currentPluginName() const { return currentPluginName_; }
  void setCurrentPluginName(std::string name) { currentPluginName_ = std::move(name); }
  const std::set<std::string>& rememberedNames() const { return remembered_; }

 private:
  std::atomic<Tarn::TarnRenderer*> renderer_{nullptr};
  TarnRendererOptions options_;
  SceneRef scene_;
  std::string currentPluginName_;
  const std::string kind_;
  std::set<std::string> remembered_;
};

// The name of a kind's preview scene.
std::string previewSceneName(const std::string& kind);

}  // namespace TarnCef

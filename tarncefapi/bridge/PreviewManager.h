// The material and texture previews: one renderer per kind, fed with a copy of the previewed plugin
// and everything it references, whose pictures go to the UI program as Base64 PNG actions.
//
// A preview (previewPlugin) runs on the poll thread, for the plugin the UI selected
// (selectAsset) or one of its children when a request changed it: the plugin's records are shared
// into the handler's private preview scene, the scene is transferred into the renderer (a material
// inside the swatch scene its "swatch_type" chooses, a texture on the fixed plane), the host's
// "beforePreviewStarted" handlers run and are waited for, and the renderer starts and commits
// everything in one go. The image callbacks then queue the pictures (PreviewImageTarget.h).
//
// Thread rules. The manager's re-entrant lock guards its state and every SDK call on the preview
// renderers. Lock order: the active scene's lock before the manager's, so a preview takes the
// active scene's lock first and holds it while the scene's records are shared and transferred,
// and releases both before the synchronous "beforePreviewStarted" event; afterwards it takes the
// manager's lock again and goes on only when no shutdown came in between. So the host's thread,
// which runs that event's handlers, can always get the lock; the exports that run there
// (TarnCef_previewStartup, TarnCef_previewShutdown, TarnCef_getPreviewRenderer) still wait for it
// with try-lock while pumping the thread's messages, as the bridge's other waits do. Once retired
// (TarnCef_shutdown, before the SDK library is freed) the manager does no SDK work any more.
#pragma once

#include "bridge/PreviewHandler.h"
#include "plat/Lock.h"
#include "scene/HostEvents.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class ActionsClient;
class Plugin;

class PreviewManager : public PluginRenameObserver {
 public:
  // The manager of this process, made on first use (it then observes the scenes' renames); never
  // destroyed.
  static PreviewManager& instance();

  // A manager of its own (tests); it releases its renderers when destroyed.
  PreviewManager();
  ~PreviewManager() override;
  PreviewManager(const PreviewManager&) = delete;
  PreviewManager& operator=(const PreviewManager&) = delete;

  // The UI's action client, given to the image targets (of the renderers made already too).
  void setActionsClient(const std::shared_ptr<ActionsClient>& client);
  std::shared_ptr<ActionsClient> actionsClient() const { return std::atomic_load(&client_); }

  // The first call for a kind stores its handler with renderer options made of the five integers,
  // the real, half the processor count and the flag bytes 14 and 3; later calls change nothing.
  // No renderer is made yet. Always true.
  bool initHandler(const std::string& kind, int first, int second, int third, int fourth,
                   float real, int fifth);

  // The handler of the active scene's plugin's type becomes current with that plugin, which is then
  // previewed; without such a scene, plugin or handler there is no current handler.
  void selectAsset(const std::string& pluginName);
  // Previews the current plugin when the name is it or one of its children (see the file comment).
  // Nothing when the manager is not enabled and has no renderer yet, or is retired. An exception of
  // the SDK passes to the caller; the locks are left on every path.
  void previewPlugin(const std::string& pluginName);
  // Stops every preview renderer.
  void cancel();
  // Every handler previewing the old name takes the new one.
  void renamePlugin(const std::string& oldName, const std::string& newName) override;
  // The renderer of the kind's handler, or null (no handler, no renderer yet, retired).
  Tarn::TarnRenderer* getRenderer(const std::string& kind);
  // Makes the missing renderers and preview scenes, with their image callbacks (and the fixed
  // scene of the texture renderer).
  void createRenderers();

  // TarnCef_previewStartup: previews may make their renderers.
  void startup();
  // Releases every renderer and preview scene and forgets the swatch; leaves the manager enabled,
  // so that the next preview makes them again.
  void shutdown();
  // No SDK work from now on (the library is about to go); then as shutdown.
  void retire();

  bool enabled();
  std::string currentSwatchPath();
  // The handler of the kind, or null; for inspection (its renderer may go at any shutdown).
  PreviewHandler* handler(const std::string& kind);

 private:
  // Takes the lock on the host's thread: try-lock, pumping the thread's messages between tries.
  std::unique_lock<plat::RecursiveLock> lockPumping();
  PreviewHandler* handlerOf(const std::string& kind);
  void createRenderersLocked();
  void shutdownLocked();
  void chooseSwatch(PreviewHandler& handler, Plugin& material);

  std::shared_ptr<ActionsClient> client_;  // std::atomic_load / std::atomic_store only
  std::vector<std::string> swatchPaths_;
  std::string currentSwatchPath_;
  PreviewHandler* currentHandler_ = nullptr;
  plat::RecursiveLock lock_;
  bool enabled_ = false;
  std::map<std::string, std::unique_ptr<PreviewHandler>> handlers_;
  bool retired_ = false;
  // Rises with every shutdown, so that a preview that left the lock for the host's handlers knows
  // whether its renderer is still the same.
  uint64_t generation_ = 0;
};

// The swatch scene of a material whose "swatch_type" is the text: the file main.tnscene in the
// folder of that name (in lower case) under scenes/preview_swatches/ in the library's folder when
// it opens, else the generic one. A type that is empty or holds "/", "\" or ".." gives the generic
// swatch.
std::string swatchPathFor(const std::string& swatchType);
std::string genericSwatchPath();

// How long a wait for the lock on the host's thread pumps before it tries again.
constexpr uint32_t kLockRetryMs = 5;

}  // namespace TarnCef

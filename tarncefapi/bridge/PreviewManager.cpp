/*
 * Drives the live preview of the selected plugin. selectAsset picks a handler by plugin type;
 * previewPlugin then shares the plugin and its dependencies into the handler's private scene,
 * transfers that scene to the renderer and starts it. Missing renderers are made on the way once
 * previews are enabled. lock_ guards the handlers, the selection and the swatch path, and where
 * the active scene's lock is needed too, it is taken first. generation_ counts shutdowns, so a
 * preview that let go of its locks can tell that its renderer is gone.
 */
#include "bridge/PreviewManager.h"

#include "bridge/EventRegistry.h"
#include "bridge/PreviewImageTarget.h"
#include "bridge/PreviewRendererFixups.h"
#include "bridge/SceneToRenderer.h"
#include "bridge/SetRendererParam.h"
#include "bridge/TexturePreviewScene.h"
#include "plat/MessageQueue.h"
#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "scene/FileHelpers.h"
#include "scene/ModuleFolder.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace TarnCef {

namespace {

constexpr const char* kMaterialKind = "material";
constexpr const char* kTextureKind = "texture";
constexpr const char* kSwatchFolder = "/scenes/preview_swatches/";
constexpr const char* kSwatchFile = "/main.tnscene";
constexpr int kPreviewSearchDepth = 3;
constexpr int kRenderingState = 5;
constexpr uint8_t kPreviewFlagsA = 14;
constexpr uint8_t kPreviewFlagsB = 3;

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void attachImageCallbacks(Tarn::TarnRenderer* renderer, PreviewImageTarget& target) {
  renderer->setImageUpdatedHandler(onPreviewImageUpdated, &target);
  renderer->setImageReadyHandler(onPreviewImageReady, &target);
}

}  // namespace

std::string genericSwatchPath() {
  static const std::string* path =
      new std::string(moduleFolder() + kSwatchFolder + "generic" + kSwatchFile);
  return *path;
}

std::string swatchPathFor(const std::string& swatchType) {
  // The type becomes a folder name, so separators and ".." are turned away to keep the path below
  // the swatch folder.
  if (swatchType.empty() || swatchType.find('/') != std::string::npos ||
      swatchType.find('\\') != std::string::npos || swatchType.find("..") != std::string::npos)
    return genericSwatchPath();
  // Type "Car" gives /scenes/preview_swatches/car/main.tnscene below the module folder; when that
  // file cannot be opened, the generic swatch is used.
  std::string path = moduleFolder() + kSwatchFolder + lowerAscii(swatchType) + kSwatchFile;
  return canOpenForReading(path) ? path : genericSwatchPath();
}

PreviewManager& PreviewManager::instance() {
  // The initialiser runs once even when threads race for it, so the rename observer is set before
  // a caller gets the manager.
  static PreviewManager* manager = [] {
    auto* made = new PreviewManager;
    setPluginRenameObserver(made);
    return made;
  }();
  return *manager;
}

PreviewManager::PreviewManager() = default;

PreviewManager::~PreviewManager() {
  if (pluginRenameObserver() == this) setPluginRenameObserver(nullptr);
  std::lock_guard<plat::RecursiveLock> held(lock_);
  shutdownLocked();
}

std::unique_lock<plat::RecursiveLock> PreviewManager::lockPumping() {
  std::unique_lock<plat::RecursiveLock> held(lock_, std::try_to_lock);
  while (!held.owns_lock()) {
    // Pumping between attempts keeps this thread answering messages that the lock's holder may be
    // waiting on. owns_lock is tested first because try_lock raises on a lock that is already
    // owned.
    plat::pumpMessagesUntil(kLockRetryMs, [&] { return held.owns_lock() || held.try_lock(); });
  }
  return held;
}

void PreviewManager::setActionsClient(const std::shared_ptr<ActionsClient>& client) {
  // These stores do not take lock_, so a new client can be set while a preview is holding it.
  std::atomic_store(&client_, client);
  // Renderers made before a UI announced itself again send their pictures to the new client too.
  std::atomic_store(&materialImageTarget().client, client);
  std::atomic_store(&textureImageTarget().client, client);
}

bool PreviewManager::initHandler(const std::string& kind, int first, int second, int third,
                                 int fourth, float real, int fifth) {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  // A repeated kind counts as success, and its new numbers are ignored.
  if (handlers_.count(kind)) return true;
  TarnRendererOptions options;
  options.firstNumber = first;
  options.secondNumber = second;
  options.thirdNumber = third;
  options.fourthNumber = fourth;
  options.realNumber = real;
  options.fifthNumber = fifth;
  // Rounded down: 16 hardware threads give 8, while 1, or an unknown count reported as 0, gives 0.
  options.processorCount = static_cast<int32_t>(std::thread::hardware_concurrency() / 2);
  options.spareNumber = 0;
  options.flagsA = kPreviewFlagsA;
  options.flagsB = kPreviewFlagsB;
  handlers_.emplace(kind, std::make_unique<PreviewHandler>(kind, options));
  return true;
}

PreviewHandler* PreviewManager::handlerOf(const std::string& kind) {
  auto it = handlers_.find(kind);
  return it == handlers_.end() ? nullptr : it->second.get();
}

void PreviewManager::selectAsset(const std::string& pluginName) {
  SceneRef active = getSceneManager().acquireActive();
  std::unique_ptr<CriticalSectionLock> activeHeld;
  // The scene's lock comes before lock_, as in previewPlugin; opposite orders could leave two
  // threads waiting for each other.
  if (active) activeHeld = std::make_unique<CriticalSectionLock>(active->criticalSection());
  {
    std::lock_guard<plat::RecursiveLock> held(lock_);
    // Cleared before the lookups, so after selecting something without a preview, previewPlugin
    // returns early instead of refreshing the previous plugin.
    currentHandler_ = nullptr;
    Plugin* plugin = active ? active->getPlugin(pluginName) : nullptr;
    if (!plugin) return;
    PreviewHandler* handler = handlerOf(plugin->type());
    if (!handler) return;
    currentHandler_ = handler;
    handler->setCurrentPluginName(pluginName);
  }
  // Both locks must be free before this call: they would otherwise still be held by this thread
  // after previewPlugin unlocks its own holds to fire its event.
  activeHeld.reset();
  previewPlugin(pluginName);
}

void PreviewManager::chooseSwatch(PreviewHandler& handler, Plugin& material) {
  std::string swatchType;
  material.getString("swatch_type", swatchType, true);
  const std::string path = swatchPathFor(swatchType);
  // Loading empties the renderer and rebuilds its remembered names, so it is done only when the
  // path changes.
  if (path == currentSwatchPath_) return;
  handler.loadSwatch(path);
  currentSwatchPath_ = path;
  swatchPaths_ = {path};
}

void PreviewManager::previewPlugin(const std::string& pluginName) {
  SceneRef active = getSceneManager().acquireActive();
  if (!active) return;
  CriticalSectionLock activeHeld(active->criticalSection());
  std::unique_lock<plat::RecursiveLock> held(lock_);
  if (retired_) return;
  PreviewHandler* current = currentHandler_;
  if (!current || !current->matchesCurrent(pluginName)) return;
  // The caller may have named a child such as "wood/bump"; what gets rendered is the selected
  // plugin "wood".
  const std::string name = current->currentPluginName();
  PluginRef plugin = active->findPluginRef(name);
  if (!plugin) return;
  PluginContainer::PluginSet dependencies;
  active->collectDepsByName(name, dependencies);
  if (dependencies.empty()) return;
  const std::string type = plugin->type();
  // The plugin's present type decides, which need not be the kind it was selected under.
  PreviewHandler* handler = handlerOf(type);
  if (!handler) return;
  if (enabled_ && (!handler->renderer() || !handler->scene())) createRenderersLocked();
  Tarn::TarnRenderer* renderer = handler->renderer();
  SceneRef previewScene = handler->sceneRef();
  if (!renderer || !previewScene) return;

  // With auto commit off, the changes below wait for the commit at the end, so no half-built scene
  // is rendered.
  renderer->setAutoCommit(false);
  // The last preview's plugins are removed explicitly because an unchanged swatch is not reloaded
  // and would leave them in place.
  handler->deleteForeignPlugins();
  if (type == kMaterialKind) chooseSwatch(*handler, *plugin);

  // The preview scene shares the records of the active scene, whose lock guards their values.
  previewScene->clear();
  for (Plugin* record : dependencies) previewScene->shareRecord(PluginRef(record));
  previewScene->copyFileSearchFrom(*active);
  for (const std::string& swatch : swatchPaths_)
    previewScene->addSearchPath(directoryOfPath(swatch));
  // The search follows the copied and added paths, since it can only use folders already
  // registered.
  previewScene->searchForFiles(kPreviewSearchDepth, false);
  setupRendererFromScene(previewScene.get(), renderer);

  // The host's handlers run on the host's thread, which may need the manager meanwhile.
  const uint64_t generation = generation_;
  held.unlock();
  activeHeld.unlock();
  fireEvent2("beforePreviewStarted", type, name, true);
  held.lock();
  // While the locks were free, a shutdown may have deleted this renderer and another preview made
  // a new one. Comparing pointers alone could miss that if the address were reused, hence the
  // generation. The handler itself is still there, because shutdown keeps the entries of
  // handlers_.
  if (retired_ || generation_ != generation || handler->renderer() != renderer) return;

  resolveRendererFilePaths(*previewScene, renderer);
  setMapChannelsToZero(renderer);
  TarnSdkRenderer* h = renderer->handle();
  const int64_t id = TarnSdkApi.Tarn_TarnRenderer_getPluginID(h, name.c_str());
  if (type == kMaterialKind) {
    const char* rendered = TarnSdkApi.Tarn_TarnRenderer_getPluginName(h, id);
    assignMaterialToNodes(rendered ? rendered : "", renderer);
  } else if (type == kTextureKind) {
    // A texture has no surface of its own, so it is plugged into the diffuse input of the fixed
    // scene's BRDF rather than assigned to nodes.
    const int64_t brdf = TarnSdkApi.Tarn_TarnRenderer_getPluginID(h, kTextureBrdfName);
    Tarn::RenderPlugin(renderer, brdf)
        .setPropertyValue("diffuse", Tarn::Value::plugin(Tarn::RenderPlugin(renderer, id)));
  }
  // A renderer that has already reached kRenderingState is not started again; the commit alone
  // brings in the changes.
  if (TarnSdkApi.Tarn_TarnRenderer_getState(h) < kRenderingState)
    TarnSdkApi.Tarn_TarnRenderer_startSync(h);
  TarnSdkApi.Tarn_TarnRenderer_commit(h, 1);
}

// Stops the rendering but keeps renderers, scenes and selection, so the next preview can reuse
// them.
void PreviewManager::cancel() {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  if (retired_) return;
  for (const auto& [kind, handler] : handlers_) {
    if (Tarn::TarnRenderer* renderer = handler->renderer())
      TarnSdkApi.Tarn_TarnRenderer_stop(renderer->handle());
  }
}

void PreviewManager::renamePlugin(const std::string& oldName, const std::string& newName) {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  // Each handler keeps its own current name, including those not selected now, so all are checked.
  for (const auto& [kind, handler] : handlers_) {
    if (handler->currentPluginName() == oldName) handler->setCurrentPluginName(newName);
  }
}

Tarn::TarnRenderer* PreviewManager::getRenderer(const std::string& kind) {
  auto held = lockPumping();
  if (retired_) return nullptr;
  PreviewHandler* handler = handlerOf(kind);
  return handler ? handler->renderer() : nullptr;
}

void PreviewManager::createRenderers() {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  createRenderersLocked();
}

// The caller must hold lock_.
void PreviewManager::createRenderersLocked() {
  if (retired_) return;
  for (const auto& [kind, handler] : handlers_) {
    // Skipping existing renderers also keeps their remembered names: a new snapshot would take in
    // the plugins of a running preview.
    if (handler->renderer()) continue;
    handler->ensureRendererAndScene();
    Tarn::TarnRenderer* renderer = handler->renderer();
    if (kind == kMaterialKind) {
      // The client is stored before the callbacks are attached, so that the first picture already
      // finds it.
      std::atomic_store(&materialImageTarget().client, actionsClient());
      if (renderer && handler->scene()) attachImageCallbacks(renderer, materialImageTarget());
    } else if (kind == kTextureKind && renderer) {
      // Built before rememberScenePlugins below takes its snapshot, which is what protects the
      // fixed scene from deleteForeignPlugins.
      buildTexturePreviewScene(renderer);
      std::atomic_store(&textureImageTarget().client, actionsClient());
      attachImageCallbacks(renderer, textureImageTarget());
    }
    handler->rememberScenePlugins();
  }
}

void PreviewManager::startup() {
  auto held = lockPumping();
  // Only the flag changes here; the renderers are made by the first preview that lacks one.
  enabled_ = true;
}

void PreviewManager::shutdown() {
  auto held = lockPumping();
  // Previews stay enabled, so the next one makes its renderer anew; retire is the call that ends
  // them.
  enabled_ = true;
  shutdownLocked();
}

void PreviewManager::retire() {
  auto held = lockPumping();
  // This flag outranks enabled_: createRenderersLocked and previewPlugin test it, so a later
  // startup does not bring renderers back.
  retired_ = true;
  enabled_ = false;
  shutdownLocked();
}

void PreviewManager::shutdownLocked() {
  // Raised under lock_ together with the teardown, so a preview returning from its event sees both
  // or neither.
  ++generation_;
  for (const auto& [kind, handler] : handlers_) handler->shutdown();
  // A new renderer starts without the swatch; forgetting the path makes chooseSwatch load it
  // again.
  currentSwatchPath_.clear();
}

bool PreviewManager::enabled() {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  return enabled_;
}

PreviewHandler* PreviewManager::handler(const std::string& kind) {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  return handlerOf(kind);
}

std::string PreviewManager::currentSwatchPath() {
  std::lock_guard<plat::RecursiveLock> held(lock_);
  return currentSwatchPath_;
}

}  // namespace TarnCef

/*
 * Checks the arguments of the transfer calls for null, then hands the work to the scene search and
 * the transfer functions.
 */
#include "bridge/RendererTransferCalls.h"

#include "bridge/SceneToRenderer.h"
#include "bridge/SetRendererParam.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

namespace TarnCef {

namespace {
constexpr int kSetupSearchDepth = 3;
}  // namespace

bool sceneSetupRigkitRender(Scene* scene, Tarn::TarnRenderer* renderer) {
  if (!scene || !renderer) return false;
  scene->searchForFiles(kSetupSearchDepth, true);
  setupRendererFromScene(scene, renderer);
  return true;
}

bool sceneSetRenderParam(Scene* scene, Tarn::TarnRenderer* renderer,
                         const Tarn::RenderPlugin* plugin, const char* param, const char* value) {
  if (!scene || !renderer || !plugin || !param || !value) return false;
  return setRendererParam(*scene, renderer, *plugin, param, value);
}

bool sceneSetRenderPlugin(Scene* scene, Tarn::TarnRenderer* renderer, const char* name) {
  if (!scene || !renderer || !name) return false;
  // Held from the lookup to the last transfer, because the list holds plain plugin pointers into
  // the scene.
  CriticalSectionLock lock(scene->criticalSection());
  PluginContainer::PluginList dependencies;
  scene->getDependencies(name, dependencies);
  if (dependencies.empty()) return false;
  bool all = true;
  // Shared by the whole loop, so references completed by one transfer are not walked again by the
  // next.
  TransferMemo memo;
  for (Plugin* plugin : dependencies) {
    // A plugin marked as not exported also gives the empty handle, so it makes the result false
    // without any refusal.
    if (!transferPluginToRenderer(plugin, scene, renderer, memo).namesPlugin()) all = false;
  }
  return all;
}

}  // namespace TarnCef

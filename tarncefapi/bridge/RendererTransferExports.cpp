// The transfer of scenes into renderers at the C interface: the extension module hands its live
// renderer, and plugin handles inside it, to these functions.
#include "TarnCef.h"
#include "bridge/RendererTransferCalls.h"
#include "scene/exports/ExportCall.h"
#include "scene/exports/SceneKeeper.h"

extern "C" {

// Offers the scene transfers to C callers. The three exports follow one pattern: a SceneKeeper is
// built from the scene, an empty keeper gives 0, and the work then runs inside exportCall with 0
// as its fallback result. The keeper is declared before the call, so it outlasts the work done on
// the scene.
TarnCefBool TarnCef_sceneSetupRigkitRender(TarnCefScene* scene,
                                           TarnCefRenderer* renderer) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return 0;
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    return TarnCef::cBool(TarnCef::sceneSetupRigkitRender(scene, renderer));
  });
}

TarnCefBool TarnCef_sceneSetRenderParam(TarnCefScene* scene, TarnCefRenderer* renderer,
                                        const TarnCefRenderPlugin* plugin, const char* param,
                                        const char* value) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return 0;
  // Null checks of the renderer, plugin, parameter and value are left to the called function,
  // whose false becomes 0 here.
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    return TarnCef::cBool(TarnCef::sceneSetRenderParam(scene, renderer, plugin, param, value));
  });
}

TarnCefBool TarnCef_sceneSetRenderPlugin(TarnCefScene* scene, TarnCefRenderer* renderer,
                                         const char* pluginName) noexcept {
  const TarnCef::SceneKeeper keeper(scene);
  if (!keeper) return 0;
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    return TarnCef::cBool(TarnCef::sceneSetRenderPlugin(scene, renderer, pluginName));
  });
}

}  // extern "C"

// The work behind the transfer exports of the C interface (TarnCef_sceneSetupRigkitRender,
// TarnCef_sceneSetRenderParam, TarnCef_sceneSetRenderPlugin).
#pragma once

#include "rendersdk/RenderPlugin.h"

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class Scene;

// The scene's file search (depth 3, notify on), whose events fire before the transfer takes the
// scene's lock, then the whole-scene transfer. False for a null argument.
// Tarn::InvalidRenderElementErr passes (the export turns it into false).
bool sceneSetupRigkitRender(Scene* scene, Tarn::TarnRenderer* renderer);

// setRendererParam; false when any argument is null.
bool sceneSetRenderParam(Scene* scene, Tarn::TarnRenderer* renderer,
                         const Tarn::RenderPlugin* plugin, const char* param, const char* value);

// The plugin and everything it references (sorted by name) transferred one by one, all of them
// even after a failure, under the scene's lock. True only when every transfer gave a handle that
// names a plugin; false for a null argument or a name the scene does not hold.
bool sceneSetRenderPlugin(Scene* scene, Tarn::TarnRenderer* renderer, const char* name);

}  // namespace TarnCef

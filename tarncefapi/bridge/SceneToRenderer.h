// The transfer of a scene of texts into a renderer of typed plugins: the whole scene before a
// render or a preview, one plugin with what it references, and the render-element switches.
//
// Threads: the operations run on the caller's thread (the host thread for the exports, the poll
// thread for previews). The whole-scene transfer and the one-plugin export hold the scene's
// container lock for their whole run, so the poll thread cannot change the scene under them; they
// fire no events. The renderer is the caller's.
#pragma once

#include "rendersdk/RenderPlugin.h"
#include "scene/DependencyReach.h"
#include "scene/Plugin.h"

#include <map>
#include <string>

namespace Tarn {
class TarnRenderer;
}

namespace TarnCef {

class Scene;

// The plugin types transferred before all others.
bool isSettingsType(const std::string& type);

// The whole scene: distributed-rendering hosts, render elements from the switches of
// "/SettingsTFBChannels", the no-export marks of "/RTEngine", "/SettingsTFBChannels",
// "/SettingsDR" and "/EffectLens", the settings plugins, the JPEG quality 100, the other plugins,
// the low thread priority and the interactive engine's undersampling of 4. Nothing for a null
// argument. Tarn::InvalidRenderElementErr passes when the SDK cannot describe a render element.
void setupRendererFromScene(Scene* scene, Tarn::TarnRenderer* renderer);

// Every plugin of the map in name order that is not marked no-export is created first (an existing
// plugin of the name keeps its state), then transferred.
void transferPluginMap(const std::map<std::string, PluginRef>& plugins, Scene* scene,
                       Tarn::TarnRenderer* renderer);

// One plugin: found or created in the renderer, the plugins it references that the renderer lacks
// transferred first (a reference cycle ends because a plugin is created before its references are
// visited), then every parameter (not the user data) in key order. The empty handle for a null
// argument, a no-export plugin or a refused creation.
Tarn::RenderPlugin transferPluginToRenderer(Plugin* plugin, Scene* scene,
                                            Tarn::TarnRenderer* renderer);

// What the transfers of one operation learn: the plugins whose references (directly or through
// others) the renderer holds already, so that the next transfer does not walk them again, each
// with the plugins below it whose creation the renderer refused (a later transfer that reaches
// them tries them again).
struct TransferMemo {
  FinishedReach finished;
};

// transferPluginToRenderer within an operation of several transfers sharing the memo; the calls
// the renderer sees are the same.
Tarn::RenderPlugin transferPluginToRenderer(Plugin* plugin, Scene* scene,
                                            Tarn::TarnRenderer* renderer, TransferMemo& memo);

// For each switch of the table, in its order, that reads true from the plugin's user data, a
// render element of its type unless the renderer has one. Nothing for a null plugin.
void setupRenderElements(Plugin* channels, Tarn::TarnRenderer* renderer);

// The render-element switches: user-data key and SDK render-element type.
struct RenderElementSwitch {
  const char* key;
  int type;
};
extern const RenderElementSwitch kRenderElementSwitches[];
extern const size_t kRenderElementSwitchCount;

}  // namespace TarnCef

#include "bridge/SceneToRenderer.h"

#include "bridge/SetRendererParam.h"
#include "bridge/TransferHosts.h"
#include "rendersdk/RenderElement.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

#include <cmath>

namespace TarnCef {

const RenderElementSwitch kRenderElementSwitches[] = {
    {"re_atmosphere", 100},
    {"re_diffuse", 101},
    {"re_reflection", 102},
    {"re_refraction", 103},
    {"re_self_illumination", 104},
    {"re_shadows", 105},
    {"re_specular", 106},
    {"re_lighting", 107},
    {"re_gi", 108},
    {"re_caustics", 109},
    {"re_raw_gi", 110},
    {"re_raw_light", 111},
    {"re_raw_shadow", 112},
    {"re_render_id", 114},
    {"re_mat_id", 115},
    {"re_node_id", 116},
    {"re_zdepth", 117},
    {"re_reflect_filter", 118},
    {"re_raw_reflection", 119},
    {"re_refract_filter", 120},
    {"re_raw_refraction", 121},
    {"re_geo_normals", 123},
    {"re_background", 124},
    {"re_matte_shadow", 128},
    {"re_total_light", 129},
    {"re_raw_total_light", 130},
    {"re_normals_and_bump", 131},
    {"re_sample_rate", 132},
    {"re_sss", 133},
    {"re_dr_buckets", 134},
    {"re_reflect_glossiness", 135},
    {"re_reflect_hilight_glossiness", 136},
    {"re_refract_glossiness", 137},
};
const size_t kRenderElementSwitchCount =
    sizeof(kRenderElementSwitches) / sizeof(kRenderElementSwitches[0]);

namespace {

using Tarn::RenderPlugin;
using Tarn::Value;

constexpr const char* kChannelsPlugin = "/SettingsTFBChannels";
constexpr const char* kNoExportBeforeTransfer[] = {"/RTEngine", kChannelsPlugin, "/SettingsDR",
                                                   "/EffectLens"};
constexpr int kJpegQuality = 100;
constexpr int kUndersampling = 4;

int64_t pluginIdOf(Tarn::TarnRenderer* renderer, const std::string& name) {
  return TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), name.c_str());
}

// The last plugin of the class that the renderer lists, or the empty handle.
RenderPlugin lastOfClass(Tarn::TarnRenderer* renderer, const char* cls) {
  const auto ids = Tarn::listPluginIds(renderer, cls);
  return ids.empty() ? RenderPlugin() : RenderPlugin(renderer, ids.back());
}

void setupHosts(Tarn::TarnRenderer* renderer) {
  const std::string current = renderer->getAllHosts();
  if (!current.empty())
    TarnSdkApi.Tarn_TarnRenderer_clientRemoveHosts(renderer->handle(), current.c_str());
  const std::string enabled = enabledRenderHosts();
  if (!enabled.empty())
    TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(renderer->handle(), enabled.c_str());
}

void setJpegQuality(Tarn::TarnRenderer* renderer) {
  RenderPlugin jpeg = lastOfClass(renderer, "SettingsJPEG");
  if (!jpeg.namesPlugin()) {
    int64_t id = -1;
    TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), nullptr, "SettingsJPEG",
                                           renderer->autoCommitFlag(), &id);
    if (isValidPluginId(id)) jpeg = RenderPlugin(renderer, id);
  }
  if (jpeg.namesPlugin()) jpeg.setPropertyValue("quality", Value::integer(kJpegQuality));
}

void setUndersampling(Tarn::TarnRenderer* renderer) {
  RenderPlugin engine = lastOfClass(renderer, "SettingsRTEngine");
  if (!engine.namesPlugin()) return;
  bool found = false;
  const Value v = engine.readPropertyValue("undersampling", &found);
  if (!found) return;
  int64_t n;
  switch (v.code()) {
    case Tarn::ValueCode::Integer:
      n = v.asInteger();
      break;
    case Tarn::ValueCode::Real:
      if (!std::isfinite(v.asReal())) return;
      n = static_cast<int64_t>(std::trunc(v.asReal()));
      break;
    case Tarn::ValueCode::Bool:
      n = v.asBool() ? 1 : 0;
      break;
    default:
      return;
  }
  if (n != 0 && n != kUndersampling)
    engine.setPropertyValue("undersampling", Value::integer(kUndersampling));
}

}  // namespace

bool isSettingsType(const std::string& type) {
  return type == "settings" || type == "image_filter" || type == "render_channel";
}

void setupRenderElements(Plugin* channels, Tarn::TarnRenderer* renderer) {
  if (!channels) return;
  for (const auto& entry : kRenderElementSwitches) {
    bool on = false;
    if (channels->getBool(entry.key, on, true) && on)
      Tarn::ensureRenderElement(entry.type, renderer);
  }
}

void transferPluginMap(const std::map<std::string, PluginRef>& plugins, Scene* scene,
                       Tarn::TarnRenderer* renderer) {
  if (!renderer || !renderer->handle()) return;
  for (const auto& [name, plugin] : plugins) {
    if (plugin->noExport()) continue;
    int64_t id = -1;
    TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), name.c_str(),
                                           plugin->className().c_str(), renderer->autoCommitFlag(),
                                           &id);
  }
  TransferMemo memo;
  for (const auto& [name, plugin] : plugins) {
    if (!plugin->noExport()) transferPluginToRenderer(plugin.get(), scene, renderer, memo);
  }
}

RenderPlugin transferPluginToRenderer(Plugin* plugin, Scene* scene, Tarn::TarnRenderer* renderer) {
  TransferMemo memo;
  return transferPluginToRenderer(plugin, scene, renderer, memo);
}

RenderPlugin transferPluginToRenderer(Plugin* plugin, Scene* scene, Tarn::TarnRenderer* renderer,
                                      TransferMemo& memo) {
  if (!plugin || !scene || !renderer || !renderer->handle() || plugin->noExport())
    return RenderPlugin();
  // Taken again by the whole-scene and one-plugin transfers that hold it already.
  CriticalSectionLock lock(scene->criticalSection());
  const std::string& name = plugin->name();
  int64_t id = pluginIdOf(renderer, name);
  if (!isValidPluginId(id)) {
    id = -1;
    if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), name.c_str(),
                                               plugin->className().c_str(),
                                               renderer->autoCommitFlag(), &id) != 0) {
      memo.refused = true;
      return RenderPlugin();
    }
  }
  const RenderPlugin handle(renderer, id);

  // What the plugin reaches, in name order, each the renderer lacks transferred first. Once that is
  // done, the renderer holds everything the plugin reaches, and so everything each of them reaches:
  // later walks stop at them (without a refused creation, which each later walk tries again).
  PluginContainer::PluginList dependencies;
  const std::unordered_set<const Plugin*> none;
  scene->getDependenciesBeyond(lock, name, memo.refused ? none : memo.complete, dependencies);
  for (Plugin* dependency : dependencies) {
    if (dependency->name() != name && !isValidPluginId(pluginIdOf(renderer, dependency->name())))
      transferPluginToRenderer(dependency, scene, renderer, memo);
  }
  if (!memo.refused) memo.complete.insert(dependencies.begin(), dependencies.end());
  for (const auto& [key, text] : plugin->params(lock))
    setRendererParam(*scene, renderer, handle, key, text);
  return handle;
}

void setupRendererFromScene(Scene* scene, Tarn::TarnRenderer* renderer) {
  if (!scene || !renderer || !renderer->handle()) return;
  CriticalSectionLock lock(scene->criticalSection());

  setupHosts(renderer);
  setupRenderElements(scene->getPlugin(kChannelsPlugin), renderer);
  for (const char* name : kNoExportBeforeTransfer) scene->setNoExport(name, true);

  std::map<std::string, PluginRef> settings;
  std::map<std::string, PluginRef> others;
  for (const auto& [name, plugin] : scene->plugins(lock))
    (isSettingsType(plugin->type()) ? settings : others).emplace(name, plugin);

  transferPluginMap(settings, scene, renderer);
  setJpegQuality(renderer);
  transferPluginMap(others, scene, renderer);

  RenderPlugin options = lastOfClass(renderer, "SettingsOptions");
  if (options.namesPlugin()) options.setPropertyValue("misc_lowThreadPriority", Value::integer(1));
  setUndersampling(renderer);
}

}  // namespace TarnCef

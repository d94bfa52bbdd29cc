#include "bridge/SceneToRenderer.h"

#include "bridge/SetRendererParam.h"
#include "bridge/TransferHosts.h"
#include "scene/DependencyReach.h"
#include "rendersdk/RenderElement.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// Finds the plugin in the renderer or creates it there; false (the memo's refusal set) when the
// renderer refuses the creation.
bool findOrCreate(const Plugin& plugin, Tarn::TarnRenderer* renderer, TransferMemo& memo,
                  int64_t& id) {
  id = pluginIdOf(renderer, plugin.name());
  if (isValidPluginId(id)) return true;
  id = -1;
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), plugin.name().c_str(),
                                             plugin.className().c_str(), renderer->autoCommitFlag(),
                                             &id) != 0) {
    memo.refused = true;
    return false;
  }
  return true;
}

void writeParams(const CriticalSectionLock& lock, Plugin& plugin, Scene& scene,
                 Tarn::TarnRenderer* renderer, const RenderPlugin& handle) {
  for (const auto& [key, text] : plugin.params(lock))
    setRendererParam(scene, renderer, handle, key, text);
}

// The rest of a plugin's references once a creation was refused: those after `after` (all with
// null) in name order, each the renderer lacks transferred as transferWalking does, its own
// references first. The plugins whose references are being walked wait on a list, not the stack.
void transferRestWalking(const CriticalSectionLock& lock, Plugin& plugin, Scene* scene,
                         Tarn::TarnRenderer* renderer, TransferMemo& memo,
                         const std::string* after) {
  struct Walk {
    Plugin* plugin = nullptr;
    RenderPlugin handle;
    PluginContainer::PluginList dependencies;
    size_t next = 0;
  };
  std::vector<Walk> walks;
  const std::unordered_set<const Plugin*> none;
  auto begin = [&](Plugin* walked, const RenderPlugin& handle, const std::string* from) {
    Walk walk;
    walk.plugin = walked;
    walk.handle = handle;
    scene->getDependenciesBeyond(lock, walked->name(), none, walk.dependencies);
    auto skipped = [&](const Plugin* dependency) {
      return dependency->name() == walked->name() || (from && !(*from < dependency->name()));
    };
    walk.dependencies.erase(
        std::remove_if(walk.dependencies.begin(), walk.dependencies.end(), skipped),
        walk.dependencies.end());
    walks.push_back(std::move(walk));
  };
  begin(&plugin, RenderPlugin(), after);
  while (!walks.empty()) {
    Walk& walk = walks.back();
    if (walk.next < walk.dependencies.size()) {
      Plugin* dependency = walk.dependencies[walk.next++];
      if (isValidPluginId(pluginIdOf(renderer, dependency->name())) || dependency->noExport())
        continue;
      int64_t id = -1;
      if (findOrCreate(*dependency, renderer, memo, id))
        begin(dependency, RenderPlugin(renderer, id), nullptr);  // `walk` is not used again
      continue;
    }
    // The plugin the caller gave writes its own parameters.
    if (walks.size() > 1) writeParams(lock, *walk.plugin, *scene, renderer, walk.handle);
    walks.pop_back();
  }
}

// After a refused creation: every later step walks what the plugin reaches again, in name order,
// and tries each plugin the renderer lacks (the refused ones again).
RenderPlugin transferWalking(Plugin* plugin, Scene* scene, Tarn::TarnRenderer* renderer,
                             TransferMemo& memo) {
  if (plugin->noExport()) return RenderPlugin();
  CriticalSectionLock lock(scene->criticalSection());
  int64_t id = -1;
  if (!findOrCreate(*plugin, renderer, memo, id)) return RenderPlugin();
  const RenderPlugin handle(renderer, id);
  transferRestWalking(lock, *plugin, scene, renderer, memo, nullptr);
  writeParams(lock, *plugin, *scene, renderer, handle);
  return handle;
}

// One plugin of the reach: created unless the renderer holds it; then, again and again, the plugin
// of least name it reaches that the renderer lacks, with its own references first; then its
// parameters. The same creations and writes in the same order as walking everything it reaches in
// name order at each plugin, without walking it again for each: the reach answers the least open
// plugin below this one. When those answers grow costlier than one walk of the whole reach (a long
// run of plugins whose names run against their references), the plugin walks what it reaches once
// and takes the open ones in name order, as the first plugin always does.
//
// The plugins being transferred wait on a stack of their own rather than the thread's, so that a
// reference chain of any length fits.
RenderPlugin transferReached(const CriticalSectionLock& lock, DependencyReach& reach, uint32_t root,
                             Scene* scene, Tarn::TarnRenderer* renderer, TransferMemo& memo,
                             bool walkOnce) {
  enum class Step { Least, ByName, Done };
  struct Pending {
    uint32_t node = 0;
    Plugin* plugin = nullptr;
    RenderPlugin handle;
    bool walkOnce = false;
    Step step = Step::Least;
    const std::string* lastPicked = nullptr;
    uint64_t spent = 0;
    std::vector<uint32_t> byName;
    size_t nextByName = 0;
  };
  std::vector<Pending> pending;
  // Closes the node and creates its plugin unless the renderer holds it; false (nothing waits)
  // when the renderer refuses the creation.
  auto begin = [&](uint32_t node, bool once) {
    Plugin* plugin = reach.plugin(node);
    reach.close(node);
    int64_t id = -1;
    if (!findOrCreate(*plugin, renderer, memo, id)) return false;
    Pending waiting;
    waiting.node = node;
    waiting.plugin = plugin;
    waiting.handle = RenderPlugin(renderer, id);
    waiting.walkOnce = once;
    pending.push_back(std::move(waiting));
    return true;
  };
  if (!begin(root, walkOnce)) return RenderPlugin();
  RenderPlugin handle;
  while (!pending.empty()) {
    Pending& at = pending.back();
    uint32_t next = DependencyReach::kNone;
    if (at.step == Step::Least) {
      if (!memo.refused && !at.walkOnce) {
        const uint64_t before = reach.steps();
        next = reach.leastOpenBelow(at.node);
        if (next != DependencyReach::kNone) {
          at.spent += reach.steps() - before;
          if (at.spent > reach.size()) at.walkOnce = true;
        }
      }
      if (next == DependencyReach::kNone) {
        at.step = at.walkOnce ? Step::ByName : Step::Done;
        if (at.walkOnce) at.byName = reach.openBelowByName(at.node);
      }
    }
    if (at.step == Step::ByName) {
      while (next == DependencyReach::kNone && at.nextByName < at.byName.size() && !memo.refused) {
        const uint32_t candidate = at.byName[at.nextByName++];
        if (reach.isOpen(candidate)) next = candidate;
      }
      if (next == DependencyReach::kNone) at.step = Step::Done;
    }
    if (next != DependencyReach::kNone) {
      // Transfers the open node unless the renderer holds it by now or it is never created.
      Plugin* dependency = reach.plugin(next);
      if (dependency->noExport() || isValidPluginId(pluginIdOf(renderer, dependency->name()))) {
        reach.close(next);
      } else {
        at.lastPicked = &dependency->name();
        begin(next, false);  // `at` is not used again before it is back on top
      }
      continue;
    }
    if (memo.refused) {
      transferRestWalking(lock, *at.plugin, scene, renderer, memo, at.lastPicked);
    } else {
      reach.finish(at.node);
    }
    writeParams(lock, *at.plugin, *scene, renderer, at.handle);
    handle = at.handle;
    pending.pop_back();
  }
  return handle;
}

}  // namespace

RenderPlugin transferPluginToRenderer(Plugin* plugin, Scene* scene, Tarn::TarnRenderer* renderer,
                                      TransferMemo& memo) {
  if (!plugin || !scene || !renderer || !renderer->handle() || plugin->noExport())
    return RenderPlugin();
  // Taken again by the whole-scene and one-plugin transfers that hold it already.
  CriticalSectionLock lock(scene->criticalSection());
  if (memo.refused) return transferWalking(plugin, scene, renderer, memo);
  // What the plugin reaches, walked once; the walk stops at the plugins whose references the
  // renderer already holds. Once the transfer is done (without a refused creation, which each later
  // step tries again), the renderer holds everything the plugin reaches.
  DependencyReach reach(*scene, lock, plugin, memo.complete, [renderer](const Plugin& reached) {
    return reached.noExport() || isValidPluginId(pluginIdOf(renderer, reached.name()));
  });
  const RenderPlugin handle = transferReached(lock, reach, 0, scene, renderer, memo, true);
  if (!memo.refused) {
    for (uint32_t node = 0; node < reach.size(); ++node) memo.complete.insert(reach.plugin(node));
  }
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

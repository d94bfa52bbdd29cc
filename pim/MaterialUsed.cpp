/*
 * Decides whether a material is in use by growing a set of names and then searching the nodes. The
 * scene supplies the materials that list the name among their children; the renderer's two-sided
 * and multi materials that contain members of the set are added next. The answer is true at the
 * first node whose material is in the set.
 */
#include "pim/MaterialUsed.h"

#include "pim/SceneIterators.h"
#include "pim/TarnCefApi.h"
#include "pim/TarnCefHandles.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <set>
#include <vector>

namespace pim {

namespace {

bool exists(Tarn::TarnRenderer& r, int64_t id) {
  return TarnSdkApi.Tarn_TarnRenderer_pluginExistsByID(r.handle(), id) != 0;
}

std::string nameOf(Tarn::TarnRenderer& r, int64_t id) {
  const char* name = TarnSdkApi.Tarn_TarnRenderer_getPluginName(r.handle(), id);
  return name ? std::string(name) : std::string();
}

// The materials of the active scene that are the material or refer to it.
void sceneSide(const std::string& name, std::set<std::string>& used) {
  // Declared before the lock so that it is destroyed after it: the scene handle outlives the
  // unlocking. Names are copied into the set as strings and stay valid once the lock is gone.
  SceneHolder scene;
  activeSceneHolder(scene);
  // The plugin pointers are used under the scene's lock: the UI may delete plugins meanwhile.
  SceneLock lock(scene.handle);
  std::vector<PluginInScene> materials;
  findPluginsOfType(scene, "material", materials);
  for (const PluginInScene& entry : materials) {
    const std::string own = pluginName(entry.first);
    ScopedStringList urls;
    TarnCefApi.TarnCef_getPluginChildrenUrls(entry.second, own.c_str(), urls.get());
    const size_t count = TarnCefApi.TarnCef_stringListSize(urls.get());
    for (size_t i = 0; i < count; ++i) {
      const char* url = TarnCefApi.TarnCef_stringListGetItem(urls.get(), int32_t(i));
      if (url && name == url) {
        used.insert(own);
        break;
      }
    }
  }
}

}  // namespace

bool materialUsed(Tarn::TarnRenderer& r, const std::string& name) {
  std::set<std::string> used;
  sceneSide(name, used);

  // This pass must precede the multi materials, whose lists may name a two-sided material added
  // here.
  for (int64_t id : Tarn::listPluginIds(&r, "MtlSkp2Sided")) {
    if (!exists(r, id)) continue;
    Tarn::RenderPlugin plugin(&r, id);
    if (used.count(plugin.getStringProperty("front")) &&
        used.count(plugin.getStringProperty("back")))
      used.insert(nameOf(r, id));
  }

  for (int64_t id : Tarn::listPluginIds(&r, "MtlMulti")) {
    if (!exists(r, id)) continue;
    // The value is kept in a local so that it lives as long as the loop over its items.
    const Tarn::Value list = Tarn::RenderPlugin(&r, id).readPropertyValue("mtls_list");
    for (const Tarn::Value& item : list.items()) {
      if (item.code() != Tarn::ValueCode::Plugin) continue;
      if (used.count(nameOf(r, item.asPlugin().id))) {
        used.insert(nameOf(r, id));
        break;
      }
    }
  }

  for (int64_t id : Tarn::listPluginIds(&r, "Node")) {
    if (!exists(r, id)) continue;
    // Starts at -1 so that a call that writes nothing counts as no material, just as 0 does.
    int64_t material = -1;
    TarnSdkApi.Tarn_getPropertyObjectByID(r.handle(), id, "material", &material, 0);
    if (material == 0 || material == -1 || !exists(r, material)) continue;
    if (used.count(nameOf(r, material))) return true;
  }
  return false;
}

}  // namespace pim

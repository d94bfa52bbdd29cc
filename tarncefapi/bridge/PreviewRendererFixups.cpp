/*
 * Repairs plugins that already live in a renderer, working through SDK handles; the scene is used
 * only to search for files. The three passes over the renderer do nothing for a null renderer or
 * one without a handle, and they take their list of plugin ids before changing anything. The
 * material pass relies on recreateRenderPlugin, which carries a plugin's values across a delete
 * and a create as text. No state is kept between calls.
 */
#include "bridge/PreviewRendererFixups.h"

#include "bridge/SetRendererParam.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "scene/Scene.h"

#include <utility>
#include <vector>

namespace TarnCef {

namespace {

using Tarn::RenderPlugin;
using Tarn::Value;

constexpr const char* kMapChannelProperties[] = {"map_channel", "uvw_channel",
                                                 "anisotropy_map_channel", "mapping_channel"};
constexpr int kTextCode = Tarn::ValueCode::Text;
// The element count that marks a property holding one value; properties with another count are
// left alone by the path pass.
constexpr int kSingleValue = -1;
constexpr int kFileSearchDepth = 1;

// Takes a snapshot of ids from all classes (the null filter) and wraps them as handles. Plugins
// made or deleted afterwards do not change the returned list.
std::vector<RenderPlugin> allPlugins(Tarn::TarnRenderer* renderer) {
  std::vector<RenderPlugin> out;
  for (int64_t id : Tarn::listPluginIds(renderer, nullptr)) out.emplace_back(renderer, id);
  return out;
}

}  // namespace

void setMapChannelsToZero(Tarn::TarnRenderer* renderer) {
  if (!renderer || !renderer->handle()) return;
  for (const RenderPlugin& plugin : allPlugins(renderer)) {
    for (const char* property : kMapChannelProperties)
      plugin.setPropertyValue(property, Value::integer(0));
  }
}

void resolveRendererFilePaths(Scene& scene, Tarn::TarnRenderer* renderer) {
  if (!renderer || !renderer->handle()) return;
  for (const RenderPlugin& plugin : allPlugins(renderer)) {
    // The names come from the class, so whether this plugin really holds a text is settled per
    // property below.
    for (const std::string& property :
         Tarn::getClassPropertyNames(renderer, plugin.getPluginClass())) {
      const Tarn::PropertyInfo info = plugin.getPropertyInfo(property);
      if (info.typeCode != kTextCode || info.elementCount != kSingleValue) continue;
      bool found = false;
      const std::string text = plugin.getPropertyText(property, &found);
      if (!found || text.empty()) continue;
      // Starts as the original text, so a search that finds nothing writes the same value back.
      std::string resolved = text;
      scene.findFile(text, resolved, kFileSearchDepth);
      plugin.setPropertyText(property, resolved);
    }
  }
}

void assignMaterialToNodes(const std::string& materialName, Tarn::TarnRenderer* renderer) {
  if (!renderer || !renderer->handle()) return;
  // Looked up before the loop, so an unknown material name ends the call before a node has been
  // deleted.
  const int64_t materialId =
      TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), materialName.c_str());
  if (!isValidPluginId(materialId)) return;
  const RenderPlugin material(renderer, materialId);
  // The ids are listed once up front; a node made again gets a new handle and is not visited a
  // second time.
  for (int64_t id : Tarn::listPluginIds(renderer, "Node")) {
    RenderPlugin node(renderer, id);
    bool found = false;
    const Value current = node.readPropertyValue("material", &found);
    // A node is left as it is only when its value is a plugin reference, the id is valid and the
    // renderer still holds that id. A reference to a deleted plugin passes the first two tests and
    // fails the third, so that node is made again.
    if (found && current.code() == Tarn::ValueCode::Plugin &&
        isValidPluginId(current.asPlugin().id) &&
        TarnSdkApi.Tarn_TarnRenderer_pluginExistsByID(renderer->handle(), current.asPlugin().id))
      continue;
    // The old id names a deleted plugin after this, so the handle must be replaced before the
    // material is written; an empty handle is skipped.
    node = recreateRenderPlugin(node);
    if (node.namesPlugin()) node.setPropertyValue("material", Value::plugin(material));
  }
}

RenderPlugin recreateRenderPlugin(const RenderPlugin& plugin) {
  if (!plugin.namesPlugin() || !plugin.renderer->handle()) return RenderPlugin();
  Tarn::TarnRenderer* renderer = plugin.renderer;
  const std::string name = plugin.getPluginName();
  const std::string className = plugin.getPluginClass();
  // Name, class and values must all be read before the deletion, since the old handle has nothing
  // to read afterwards. Properties without a text are not collected and so not restored.
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& property : Tarn::getClassPropertyNames(renderer, className)) {
    bool found = false;
    std::string text = plugin.getPropertyText(property, &found);
    if (found) values.emplace_back(property, std::move(text));
  }
  TarnSdkRenderer* h = renderer->handle();
  // The deletion comes first because the new plugin takes the same name.
  TarnSdkApi.Tarn_TarnRenderer_deletePluginByID(h, plugin.id, renderer->autoCommitFlag());
  int64_t id = -1;
  // A nameless plugin passes null rather than an empty string. Both the return code and the id are
  // checked, and the id starts at -1 so that an unwritten one counts as invalid.
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(h, name.empty() ? nullptr : name.c_str(),
                                             className.c_str(), renderer->autoCommitFlag(),
                                             &id) != 0 ||
      !isValidPluginId(id))
    return RenderPlugin();
  const RenderPlugin made(renderer, id);
  for (const auto& [property, text] : values) made.setPropertyText(property, text);
  return made;
}

}  // namespace TarnCef

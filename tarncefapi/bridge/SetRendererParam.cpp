/*
 * Converts one parameter text into the form a renderer property takes and sends it.
 * setRendererParam asks the plugin for the property's type code and element count, and these two
 * choose the conversion. Plugin references are looked up by name in the renderer, so a referenced
 * plugin has to be there before the parameter that names it. Where a color texture meets a float
 * parameter, or a float output a color parameter, a helper plugin is created in the renderer and
 * placed between the two.
 */
#include "bridge/SetRendererParam.h"

#include "bridge/ListValueItems.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "scene/Scene.h"
#include "scene/TextSplit.h"
#include "scene/ValueText.h"

#include <vector>

namespace TarnCef {

namespace {

using Tarn::RenderPlugin;
using Tarn::Value;

// The SDK type code of a float output ("plugin::output" texts that name one).
constexpr int kFloatOutputType = 1001;
// A single reference to a property of this code goes through autogenColorToFloat instead of being
// set directly.
constexpr int kFloatTextureType = 13;

// Code 12 is not among these, so such a property falls through to plain text in setRendererParam.
bool isPluginType(int code) {
  return code == 10 || code == 11 || code == 13 || code == 14 || code == 15 || code == 16 ||
         code == 17;
}

int64_t pluginIdOf(Tarn::TarnRenderer* renderer, const std::string& name) {
  return TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), name.c_str());
}

// A renderer plugin of the class under the name; an existing one of that name is reused. The id,
// or -1.
int64_t newNamedPlugin(Tarn::TarnRenderer* renderer, const std::string& name, const char* cls) {
  // The call's result is not read: the id starts at -1, so a call that leaves it untouched gives a
  // value that isValidPluginId rejects.
  int64_t id = -1;
  TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), name.c_str(), cls,
                                         renderer->autoCommitFlag(), &id);
  return id;
}

// Items that do not read as integers are dropped and the rest close up: items 4, x, 7 are sent as
// the list 4, 7.
bool setIntegerList(const RenderPlugin& plugin, const std::string& param, const std::string& text) {
  std::vector<Value> items;
  forEachListItem(text, [&](std::string_view item) {
    int value = 0;
    if (readIntLikeStream(item, value)) items.push_back(Value::integer(value));
  });
  if (items.empty()) return true;
  return plugin.setPropertyValue(param, Value::list(std::move(items)));
}

bool setTextList(const RenderPlugin& plugin, const std::string& param, const std::string& text) {
  std::vector<Value> items;
  forEachListItem(text,
                  [&](std::string_view item) { items.push_back(Value::text(std::string(item))); });
  if (items.empty()) return true;
  return plugin.setPropertyValue(param, Value::list(std::move(items)));
}

// Names the renderer does not know are left out, so an item's position in the sent list can be
// lower than in the text.
bool setPluginList(Tarn::TarnRenderer* renderer, const RenderPlugin& plugin,
                   const std::string& param, const std::string& text) {
  std::vector<Value> items;
  forEachListItem(text, [&](std::string_view item) {
    const int64_t id = pluginIdOf(renderer, std::string(item));
    if (isValidPluginId(id)) items.push_back(Value::plugin(RenderPlugin(renderer, id)));
  });
  if (items.empty()) return true;
  return plugin.setPropertyValue(param, Value::list(std::move(items)));
}

bool setSinglePlugin(Tarn::TarnRenderer* renderer, const RenderPlugin& plugin,
                     const std::string& param, int type, const std::string& text) {
  if (text.empty()) {
    // The property is left as it is here, since a reference to no plugin would replace its present
    // value.
    if (param == "opacity" && plugin.getPluginClass() == "BRDFTarnMtl") return true;
    return plugin.setPropertyValue(param, Value::plugin(RenderPlugin()));
  }
  // The whole text is tried as a name first, so a plugin whose own name contains a colon is found
  // before the text is split.
  const int64_t id = pluginIdOf(renderer, text);
  if (isValidPluginId(id)) {
    const RenderPlugin source(renderer, id);
    if (type == kFloatTextureType) return autogenColorToFloat(renderer, plugin, param, source);
    return plugin.setPropertyValue(param, Value::plugin(source));
  }
  if (text.find(':') != std::string::npos) {
    std::vector<std::string> pieces;
    tokenizeByDelimiters(text, ":", pieces);
    // Only the first and last pieces are used, so "tex::out" gives "tex" and "out" whether or not
    // the split yields an empty piece between the colons.
    if (pieces.size() >= 2) {
      const int64_t sourceId = pluginIdOf(renderer, pieces.front());
      if (isValidPluginId(sourceId)) {
        const Tarn::PropertyInfo output =
            RenderPlugin(renderer, sourceId).getPropertyInfo(pieces.back());
        // A float output needs no helper for a float texture property. In that case, or when the
        // helper cannot be set up, control goes on to the plain text below.
        if (output.typeCode == kFloatOutputType && type != kFloatTextureType &&
            autogenFloatToColor(renderer, plugin, param, text))
          return true;
      }
    }
  }
  // The SDK reads "plugin::output" texts itself.
  return plugin.setPropertyText(param, text);
}

}  // namespace

bool setRendererParam(Scene& scene, Tarn::TarnRenderer* renderer, const RenderPlugin& plugin,
                      const std::string& param, const std::string& text) {
  if (!renderer || !renderer->handle()) return false;
  const Tarn::PropertyInfo info = plugin.getPropertyInfo(param);
  // The type code -1 marks a property the plugin's class does not have.
  if (info.typeCode == -1) return false;
  // An element count of -1 marks a single value; any other count makes the property a list.
  const bool list = info.elementCount != -1;
  switch (info.typeCode) {
    case 0:
    case 3:
    case 100:
    case 103:
      return list ? setIntegerList(plugin, param, text) : plugin.setPropertyText(param, text);
    case 5: {
      TarnCefColor c;
      if (!textToColor(text, c)) return false;
      return plugin.setPropertyValue(param, Value::color(c.r, c.g, c.b));
    }
    case 6: {
      AColor c;
      if (!textToAColor(text, c)) return false;
      return plugin.setPropertyValue(param, Value::acolor(c.r, c.g, c.b, c.a));
    }
    case 9: {
      if (list) return setTextList(plugin, param, text);
      std::string found;
      const bool resolved = scene.findFile(text, found, 1);
      // An unresolved path is still sent as written, so a missing file does not by itself make the
      // call fail.
      return plugin.setPropertyText(param, resolved ? found : text);
    }
    default:
      if (isPluginType(info.typeCode)) {
        return list ? setPluginList(renderer, plugin, param, text)
                    : setSinglePlugin(renderer, plugin, param, info.typeCode, text);
      }
      return plugin.setPropertyText(param, text);
  }
}

// The helper's name is built from target and parameter: "mtl" and "opacity" give
// "__autogen_color_to_float__mtl_opacity__". Setting the same parameter again therefore reuses the
// helper and only changes its source.
bool autogenColorToFloat(Tarn::TarnRenderer* renderer, const RenderPlugin& target,
                         const std::string& param, const RenderPlugin& source) {
  const std::string name =
      std::string(kAutogenColorToFloat) + target.getPluginName() + "_" + param + "__";
  const int64_t id = newNamedPlugin(renderer, name, "TexAColorOp");
  if (!isValidPluginId(id)) return false;
  RenderPlugin(renderer, id).setPropertyValue("color_a", Value::plugin(source));
  return target.setPropertyText(param, name + "::intensity");
}

// The helper takes the whole "plugin::output" text as its input, while the target gets the
// helper's bare name. The input is set first, and a refusal there returns before the target is
// touched, so the caller can still send the text directly.
bool autogenFloatToColor(Tarn::TarnRenderer* renderer, const RenderPlugin& target,
                         const std::string& param, const std::string& text) {
  const std::string name =
      std::string(kAutogenFloatToColor) + target.getPluginName() + "_" + param + "__";
  const int64_t id = newNamedPlugin(renderer, name, "TexFloatToColor");
  if (!isValidPluginId(id)) return false;
  if (TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(
          renderer->handle(), id, "input", text.c_str(), renderer->autoCommitFlag()) != 0)
    return false;
  return target.setPropertyText(param, name);
}

}  // namespace TarnCef

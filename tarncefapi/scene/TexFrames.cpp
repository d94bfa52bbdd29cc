#include "scene/TexFrames.h"

#include "scene/DebugOutput.h"
#include "scene/PluginContainer.h"
#include "scene/PluginMeta.h"
#include "scene/PluginReferences.h"
#include "scene/ValueText.h"

#include <vector>

namespace TarnCef {

namespace {

const char* const combineClass = "TexCombineColor";
const char* const operationClass = "TexAColorOp";

bool isFrameHandler(const std::string& handler) {
  return handler == "ColorTexFrameHandler" || handler == "FloatTexFrameHandler";
}

// True when the map holds the key with exactly that value.
bool holds(const TextMap& map, const char* key, const char* value) {
  const auto found = map.find(key);
  return found != map.end() && found->second == value;
}

// The frame plugin of the name and class: reused when it has the class, replaced when it has
// another, created when missing. Null when it cannot be made.
Plugin* ensureFramePlugin(PluginContainer& container, const std::string& name,
                          const char* className) {
  if (Plugin* existing = container.getPlugin(name)) {
    if (existing->className() == className) return existing;
    container.deletePlugin(name, false, false, false);
  }
  container.newPlugin(className, name, "texture", false);
  return container.getPlugin(name);
}

// Whether the name has the form of a frame of the parameter: "<plugin>/<param>", or
// "<plugin>/<param>_tex_op", the operation in front of a gamma stage.
bool hasFrameForm(const std::string& name, const std::string& param) {
  for (const std::string& suffix : {"/" + param, "/" + param + "_tex_op"}) {
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

}  // namespace

bool Plugin::linearWorkflow() const {
  bool linear = false;
  if (readBool("linear_workflow", linear, true)) return linear;
  if (readBool("linear_workflow", linear, false)) return linear;
  return false;
}

bool isColorParam(const Plugin& plugin, const std::string& param) {
  static const char* const tarnMtl[] = {"diffuse", "reflect", "refract", "translucency_color"};
  static const char* const simpleBrdfs[] = {"BRDFDiffuse", "BRDFReflection", "BRDFRefraction",
                                            "BRDFSSS",     "BRDFPhong",      "BRDFBlinn",
                                            "BRDFMirror",  "BRDFGlass",      "BRDFGlassGlossy"};
  static const char* const sss2[] = {"overall_color", "diffuse_color", "sub_surface_color",
                                     "scatter_radius", "specular_color"};
  const std::string& className = plugin.className();
  if (className == "BRDFTarnMtl") {
    for (const char* name : tarnMtl) {
      if (param == name) return true;
    }
    return false;
  }
  for (const char* brdf : simpleBrdfs) {
    if (className == brdf) return param == "color" || param == "color_tex";
  }
  if (className == "BRDFSSS2Complex") {
    for (const char* name : sss2) {
      if (param == name) return true;
    }
  }
  return false;
}

bool opacityNeedsFrame(const Plugin& plugin, const std::string& param, const std::string& floatText,
                       const std::string& texture, const std::string& on) {
  if (plugin.className() != "BRDFTarnMtl" || param != "opacity") return true;
  float amount = 1.0f;
  textToFloat(floatText, amount);
  int switchedOn = 1;
  textToInt(on, switchedOn);
  return !(amount == 1.0f) || (switchedOn != 0 && !texture.empty());
}

bool ensureCombineFrame(PluginContainer& container, const std::string& name,
                        const std::string& color, const std::string& texture,
                        const std::string& multiplier, const std::string& on) {
  CriticalSectionLock guard(container.criticalSection());
  Plugin* frame = ensureFramePlugin(container, name, combineClass);
  if (!frame) return false;
  TextMap& params = frame->params(guard);
  params["color"] = color;
  if (on == "0") {
    params["texture"] = "";
    params["texture_multiplier"] = "0";
  } else {
    params["texture"] = texture;
    params["texture_multiplier"] = multiplier;
  }
  return true;
}

bool ensureMultiplyFrame(PluginContainer& container, const std::string& name,
                         const std::string& color, const std::string& texture,
                         const std::string& multiplier, const std::string& on, bool environment) {
  CriticalSectionLock guard(container.criticalSection());
  Plugin* frame = ensureFramePlugin(container, name, operationClass);
  if (!frame) return false;
  TextMap& params = frame->params(guard);
  params["mode"] = "0";
  params["mult_b"] = "1";
  params["color_b"] = "AColor(0,0,0,0)";
  if (on == "0" || texture.empty()) {
    params["color_a"] = color;
    params["mult_a"] = environment ? multiplier : std::string("1.0");
  } else {
    params["color_a"] = texture;
    params["mult_a"] = multiplier;
  }
  return true;
}

Plugin* ensureGammaFrame(PluginContainer& container, const std::string& name,
                         const std::string& inputName) {
  CriticalSectionLock guard(container.criticalSection());
  Plugin* frame = ensureFramePlugin(container, name, operationClass);
  if (!frame) return nullptr;
  TextMap& params = frame->params(guard);
  params["color_a"] = inputName;
  params["color_b"] = "AColor(1,1,1,1)";
  params["mult_a"] = "1";
  params["mult_b"] = "2.2";
  params["mode"] = "5";
  return frame;
}

bool refreshTexFrame(PluginContainer& container, const std::string& pluginName,
                     const std::string& param) {
  CriticalSectionLock guard(container.criticalSection());
  // Counted, so that the record outlives anything the frame plugins' replacement does.
  const PluginRef plugin = container.findPluginRef(pluginName);
  if (!plugin) return false;
  // Read through the read-only view; only the final store below writes.
  const Plugin& reading = *plugin;
  if (reading.params(guard).count(param) == 0) return false;

  const TextMap& userData = reading.userData(guard);
  const bool gamma = plugin->linearWorkflow() && isColorParam(*plugin, param);
  const bool combine = !holds(userData, "texture_multiplier_mode", "0");
  const bool setParams = !holds(userData, "dont_set_frame_handler_params", "1");
  const std::string frameName = pluginName + "/" + param;

  // A plugin that keeps none of the frame's pieces has a plain value there (a class whose metadata
  // gives the parameter a frame handler but the plugin no frame keys): nothing to refresh, and
  // nothing wrong to report.
  static const char* const pieces[] = {"_color", "_float", "_tex", "_tex_mult", "_tex_on"};
  bool anyPiece = false;
  for (const char* piece : pieces) anyPiece = anyPiece || userData.count(param + piece) != 0;
  if (!anyPiece) return false;

  std::string color, number, texture, multiplier, on;
  const bool complete = (container.getUserData(pluginName, param + "_color", color) ||
                         container.getUserData(pluginName, param + "_float", number)) &&
                        container.getUserData(pluginName, param + "_tex", texture) &&
                        container.getUserData(pluginName, param + "_tex_mult", multiplier) &&
                        container.getUserData(pluginName, param + "_tex_on", on);
  if (!complete) {
    debugOutput("Failed to update tex frame " + pluginName + "::" + param);
    return false;
  }

  // A link to a frame that no plugin of the container has is no texture: such a link was left by
  // a rename or a deletion in an older version of the library (and saved in files then). It is
  // dropped, with a line, and the frame is made again under the plugin's own name.
  auto staleFrameLink = [&](const std::string& name) {
    if (name.empty() || !hasFrameForm(name, param) || container.hasPlugin(name)) return false;
    debugOutput("Dropped the texture link " + name + " of " + pluginName + "::" + param +
                ": no plugin has that name");
    return true;
  };
  if (staleFrameLink(texture)) {
    container.setUserData(pluginName, param + "_tex", "");
    texture.clear();
  }

  // A value set on the parameter itself (by the host or an old file) goes into the frame's pieces.
  const std::string current = reading.params(guard).at(param);
  if (setParams && !current.empty() && current != frameName) {
    TarnCefColor asColor;
    float asNumber;
    if (isFrameLink(current)) {
      if (!staleFrameLink(current)) {
        texture = current;
        container.setUserData(pluginName, param + "_tex", current);
      }
    } else if (textToColor(current, asColor)) {
      color = current;
      if (userData.count(param + "_color") != 0)
        container.setUserData(pluginName, param + "_color", current);
    } else if (textToFloat(current, asNumber)) {
      number = current;
      if (userData.count(param + "_float") != 0)
        container.setUserData(pluginName, param + "_float", current);
    }
  }

  if (!number.empty()) color = "Color(" + number + "," + number + "," + number + ")";
  if (texture == frameName) {
    // The frame cannot take itself as its texture.
    container.setUserData(pluginName, param + "_tex", "");
    texture.clear();
  }

  const std::string operationName = gamma ? frameName + "_tex_op" : frameName;
  if (combine) {
    ensureCombineFrame(container, operationName, color, texture, multiplier, on);
  } else {
    ensureMultiplyFrame(container, operationName, color, texture, multiplier, on,
                        plugin->className() == "SettingsEnvironment");
  }
  if (gamma) ensureGammaFrame(container, frameName, operationName);

  if (setParams) {
    plugin->params(guard)[param] =
        opacityNeedsFrame(*plugin, param, number, texture, on) ? frameName : std::string();
  }
  return true;
}

bool refreshTexFrames(PluginContainer& container, const std::string& pluginName) {
  CriticalSectionLock guard(container.criticalSection());
  const PluginRef plugin = container.findPluginRef(pluginName);
  if (!plugin) return false;
  return refreshTexFrames(container, *plugin);
}

bool refreshTexFrames(PluginContainer& container, Plugin& record) {
  CriticalSectionLock guard(container.criticalSection());
  // A class without frame parameters has nothing to refresh.
  const ClassSummary* summary = getClassSummary(record.className());
  if (!summary || !summary->hasFrameKeys) return true;
  // Counted, so that the record outlives anything the frame plugins' replacement does.
  const PluginRef plugin(&record);
  const std::string pluginName = plugin->name();
  std::vector<std::string> frameParams;
  const Plugin& reading = *plugin;
  for (const auto& [key, value] : reading.params(guard)) {
    const ParamInfo* meta = getPluginMeta(plugin->className(), key);
    if (meta && isFrameHandler(meta->handler)) frameParams.push_back(key);
  }
  // The frames made and the values written are indexed as the refresh ends.
  const auto mark = container.writesStart(guard);
  for (const auto& param : frameParams) refreshTexFrame(container, pluginName, param);
  container.writesDone(guard, mark);
  return true;
}

}  // namespace TarnCef

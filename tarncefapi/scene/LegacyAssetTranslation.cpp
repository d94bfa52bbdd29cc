// The rows of the translation, by class and file version; the first row that matches applies:
//
//   BRDFLight            below 7   intensity, color, transparency move to user data
//   CameraPhysical       up to 2   the orthographic keys go; "on" becomes "dont_affect_settings"
//   SettingsEnvironment  up to 5   the multipliers, textures and colours move into the frames'
//                                  user data, then the frames are rebuilt once
//                        6 and 7   (files whose "bg_color" is user data) the multipliers and
//                                  colours are taken from the file again, the "_tex_on" switches
//                                  renamed; every version up to 7 ends with the common step
//   SettingsOutput       up to 1   a raw image file takes the image file name
//   SettingsLightCache   up to 3   retrace_on is renamed retrace_enabled
//   BRDFDiffuse          up to 7   use_color_tex_alpha_as_transparency loses its "use_"
#include "scene/LegacyAssetTranslation.h"

#include "scene/AssetValueText.h"
#include "scene/CriticalSectionLock.h"
#include "scene/DebugOutput.h"
#include "scene/PluginContainer.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include <string_view>

namespace TarnCef {

namespace {

const char* const environmentSlots[] = {"bg", "gi", "reflect", "refract"};

// The maps of the plugin being translated, reached under its container's lock.
class LegacyEdit {
 public:
  LegacyEdit(Plugin& plugin, const CriticalSectionLock& held)
      : plugin(plugin), params(plugin.params(held)), userData(plugin.userData(held)) {}

  // When the parameter exists, the user-data entry takes its text and the parameter goes.
  void moveToUserData(const std::string& param, const std::string& key) {
    const auto found = params.find(param);
    if (found == params.end()) return;
    userData[key] = found->second;
    params.erase(found);
  }

  static void rename(TextMap& map, const std::string& from, const std::string& to) {
    const auto found = map.find(from);
    if (found == map.end()) return;
    std::string text = std::move(found->second);
    map.erase(found);
    map[to] = std::move(text);
  }

  void erase(const std::string& key) {
    params.erase(key);
    userData.erase(key);
  }

  Plugin& plugin;
  TextMap& params;
  TextMap& userData;
};

void translateBRDFLight(LegacyEdit& edit) {
  if (edit.params.count("intensity") == 0) return;
  edit.moveToUserData("intensity", "colorMultiplier_float");
  edit.moveToUserData("color", "color_color");
  edit.moveToUserData("transparency", "transparency_color");
}

void translateCameraPhysical(LegacyEdit& edit) {
  edit.erase("orthographicWidth");
  edit.erase("orthographic");
  const auto on = edit.params.find("on");
  if (on == edit.params.end()) return;
  int value;
  if (textToInt(on->second, value)) edit.params["dont_affect_settings"] = value != 0 ? "0" : "1";
  edit.params.erase("on");
}

// Every version up to 7: the frames' texture keys exist, and one that names the frame itself is
// emptied.
void environmentCommonStep(LegacyEdit& edit) {
  const std::string& name = edit.plugin.name();
  for (const char* slot : environmentSlots) {
    std::string& texture = edit.userData[std::string(slot) + "_tex_tex"];
    if (texture == name + "/" + slot + "_tex") texture.clear();
  }
}

void translateEnvironmentUpTo5(LegacyEdit& edit) {
  const std::string name = edit.plugin.name();
  for (const char* slot : environmentSlots)
    edit.moveToUserData(std::string(slot) + "_mult", std::string(slot) + "_tex_tex_mult");
  for (const char* slot : environmentSlots) {
    const std::string param = std::string(slot) + "_tex";
    const auto found = edit.params.find(param);
    if (found == edit.params.end()) continue;
    if (found->second != name + "/" + param) edit.userData[param + "_tex"] = found->second;
    found->second.clear();
  }
  for (const char* slot : environmentSlots)
    edit.moveToUserData(std::string(slot) + "_color", std::string(slot) + "_tex_color");
  if (PluginContainer* container = edit.plugin.owner()) {
    // The frames are rebuilt once from the moved pieces, without their parameters being taken
    // back into the pieces.
    edit.plugin.setInt("dont_set_frame_handler_params", 0, true);
    refreshTexFrames(*container, name);
    edit.plugin.setInt("dont_set_frame_handler_params", 1, true);
  }
  environmentCommonStep(edit);
}

// The value text of the file's own parameter of the name, when the file has it.
bool fileParameterText(const XmlNode* tarnplugin, const std::string& name, bool userDataRequired,
                       std::string& out) {
  const XmlNode* element = findParameterElement(tarnplugin, name, userDataRequired);
  ParameterValue read;
  if (!element || !readParameterValue(element, read)) return false;
  out = std::move(read.text);
  return true;
}

void translateEnvironment6And7(LegacyEdit& edit, const XmlNode* tarnplugin) {
  if (findParameterElement(tarnplugin, "bg_color", true)) {
    for (const char* slot : environmentSlots) {
      std::string& multiplier = edit.userData[std::string(slot) + "_tex_tex_mult"];
      fileParameterText(tarnplugin, std::string(slot) + "_tex_mult", false, multiplier);
    }
    for (const char* slot : environmentSlots) edit.erase(std::string(slot) + "_tex_mult");
    for (const char* slot : environmentSlots) {
      std::string& color = edit.userData[std::string(slot) + "_tex_color"];
      fileParameterText(tarnplugin, std::string(slot) + "_color", true, color);
    }
    for (const char* slot : environmentSlots) edit.erase(std::string(slot) + "_color");
    // "reflect_tex_on" moves with the other three.
    for (const char* slot : environmentSlots)
      LegacyEdit::rename(edit.userData, std::string(slot) + "_tex_on",
                         std::string(slot) + "_tex_tex_on");
  }
  environmentCommonStep(edit);
}

void translateSettingsOutput(LegacyEdit& edit) {
  int raw = 0;
  if (textToInt(edit.params["img_rawFile"], raw) && raw != 0)
    edit.params["img_file"] = edit.userData["tnimg_file"];
  edit.erase("tnimg_file");
}

void translateRows(LegacyEdit& edit, int version, const XmlNode* tarnplugin) {
  // A view: each comparison checks the length before the bytes.
  const std::string_view className = edit.plugin.className();
  if (className == "BRDFLight") {
    if (version < 7) translateBRDFLight(edit);
  } else if (className == "CameraPhysical") {
    if (version <= 2) translateCameraPhysical(edit);
  } else if (className == "SettingsEnvironment") {
    if (version <= 5) {
      translateEnvironmentUpTo5(edit);
    } else if (version <= 7) {
      translateEnvironment6And7(edit, tarnplugin);
    }
  } else if (className == "SettingsOutput") {
    if (version <= 1) translateSettingsOutput(edit);
  } else if (className == "SettingsLightCache") {
    if (version <= 3) LegacyEdit::rename(edit.params, "retrace_on", "retrace_enabled");
  } else if (className == "BRDFDiffuse") {
    if (version <= 7)
      LegacyEdit::rename(edit.params, "use_color_tex_alpha_as_transparency",
                         "color_tex_alpha_as_transparency");
  }
}

}  // namespace

void translateLegacyAsset(Plugin& plugin, int fileVersion, const XmlNode* tarnplugin) {
  PluginContainer* container = plugin.owner();
  {
    // A record of the reader always has its helper scene as owner; one without stands alone.
    CriticalSection loose;
    CriticalSectionLock held(container ? container->criticalSection() : loose);
    LegacyEdit edit(plugin, held);
    translateRows(edit, fileVersion, tarnplugin);
  }
  // The upgrade may take the record out of its container: it is held until the call returns.
  const PluginRef record(&plugin);
  if (!upgradeLegacyPlugin(container, &plugin, fileVersion))
    debugOutput("Trouble upgrading from xml for " + plugin.name());
}

}  // namespace TarnCef

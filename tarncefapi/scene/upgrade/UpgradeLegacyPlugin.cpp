// The upgrade of one plugin read from an older file:
//
//   null container or plugin ─────────────────────────────── false
//   every version: TexFresnelZEMKOR → TexFresnel, or SettingsOptions gets batch_render = false
//   version > 7 ──────────────────────────────────────────── true
//   version ≤ 7: the rule set of the plugin's class (dispatch table), or true when it has none
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include "scene/Plugin.h"
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

namespace TarnCef {

namespace {

// The newest layout version that still gets the rule sets.
constexpr int kLastLegacyVersion = 7;

struct DispatchRow {
  const char* className;
  UpgradeRuleSet ruleSet;
};

// Tried in this order; the first class that equals the plugin's runs.
const DispatchRow kDispatch[] = {
    {"SettingsEnvironment", upgradeSettingsEnvironment},
    {"SettingsImageFilter", upgradeSettingsImageFilter},
    {"SettingsGI", upgradeSettingsGI},
    {"SettingsIrradianceMap", upgradeSettingsIrradianceMap},
    {"SettingsLightCache", upgradeSettingsLightCache},
    {"SettingsDMCGI", upgradeSettingsDMCGI},
    {"SettingsCaustics", upgradeSettingsCaustics},
    {"SettingsImageSampler", upgradeSettingsImageSampler},
    {"SettingsDMCSampler", upgradeSettingsDMCSampler},
    {"SettingsRTEngine", upgradeSettingsRTEngine},
    {"SettingsOptions", upgradeSettingsOptions},
    {"SettingsRaycaster", upgradeSettingsRaycaster},
    {"SettingsDefaultDisplacement", upgradeSettingsDefaultDisplacement},
    {"SettingsUnitsInfo", upgradeSettingsUnitsInfo},
    {"SettingsColorMapping", upgradeSettingsColorMapping},
    {"CameraPhysical", upgradeCameraPhysical},
    {"SettingsCamera", upgradeSettingsCamera},
    {"RTEngine", upgradeRTEngine},
    {"SettingsOutput", upgradeSettingsOutput},
    {"SettingsRegionsGenerator", upgradeSettingsRegionsGenerator},
    {"RenderChannelDenoiser", upgradeRenderChannelDenoiser},
    {"LightDome", upgradeLightDome},
    {"LightRect", upgradeLightRect},
    {"LightSphere", upgradeLightSphere},
    {"BRDFTarnMtl", upgradeBRDFTarnMtl},
    {"BRDFDiffuse", upgradeSimpleBRDF},
    {"BRDFReflection", upgradeSimpleBRDF},
    {"BRDFRefraction", upgradeSimpleBRDF},
    {"BRDFSSS", upgradeSimpleBRDF},
    {"BRDFPhong", upgradeSimpleBRDF},
    {"BRDFBlinn", upgradeSimpleBRDF},
    {"BRDFMirror", upgradeSimpleBRDF},
    {"BRDFGlass", upgradeSimpleBRDF},
    {"BRDFGlassGlossy", upgradeSimpleBRDF},
    {"SettingsTFBChannels", upgradeSettingsTFBChannels},
};

}  // namespace

UpgradeRuleSet findUpgradeRuleSet(std::string_view className) {
  for (const DispatchRow& row : kDispatch) {
    if (className == row.className) return row.ruleSet;
  }
  return nullptr;
}

bool upgradeLegacyPlugin(PluginContainer* container, Plugin* plugin, int version) {
  if (!container || !plugin) return false;
  UpgradeStep step(*container, *plugin);

  if (plugin->className() == "TexFresnelZEMKOR") {
    convertTexFresnelZEMKOR(*container, *plugin);
  } else if (plugin->className() == "SettingsOptions") {
    if (!step.setBool(UpgradeMap::UserData, "batch_render", false)) return false;
  }
  if (version > kLastLegacyVersion) return true;

  const UpgradeRuleSet ruleSet = findUpgradeRuleSet(plugin->className());
  return ruleSet ? ruleSet(step) : true;
}

}  // namespace TarnCef

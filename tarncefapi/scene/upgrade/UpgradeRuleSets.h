// The rule sets of the upgrade for plugins of layout version 7 or below, one per plugin class, and
// the conversion of the older Fresnel texture that applies to every version.
//
// Each rule set changes the plugin in place and returns true when it reaches its end; it returns
// false where a required read or a strict write fails (UpgradeStep).
#pragma once

#include <string_view>

namespace TarnCef {

class Plugin;
class PluginContainer;
class UpgradeStep;

using UpgradeRuleSet = bool (*)(UpgradeStep&);

// The rule set of the first class that equals the name (byte-wise), or null for a class that has
// none. Classes are tried in the fixed dispatch order.
UpgradeRuleSet findUpgradeRuleSet(std::string_view className);

// "TexFresnelZEMKOR" becomes "TexFresnel": its values move into the user-data keys of the four
// texture frames, its other parameters and user data are dropped, and the frames are refreshed.
void convertTexFresnelZEMKOR(PluginContainer& container, Plugin& plugin);

// Environment, global illumination and sampling settings.
bool upgradeSettingsEnvironment(UpgradeStep& step);
bool upgradeSettingsImageFilter(UpgradeStep& step);
bool upgradeSettingsGI(UpgradeStep& step);
bool upgradeSettingsIrradianceMap(UpgradeStep& step);
bool upgradeSettingsLightCache(UpgradeStep& step);
bool upgradeSettingsDMCGI(UpgradeStep& step);
bool upgradeSettingsCaustics(UpgradeStep& step);
bool upgradeSettingsImageSampler(UpgradeStep& step);
bool upgradeSettingsDMCSampler(UpgradeStep& step);

// Engine, options, raycaster, displacement, units and colour mapping settings.
bool upgradeSettingsRTEngine(UpgradeStep& step);
bool upgradeSettingsOptions(UpgradeStep& step);
bool upgradeSettingsRaycaster(UpgradeStep& step);
bool upgradeSettingsDefaultDisplacement(UpgradeStep& step);
bool upgradeSettingsUnitsInfo(UpgradeStep& step);
bool upgradeSettingsColorMapping(UpgradeStep& step);

// Cameras, image output and the interactive engine.
bool upgradeCameraPhysical(UpgradeStep& step);
bool upgradeSettingsCamera(UpgradeStep& step);
bool upgradeRTEngine(UpgradeStep& step);
bool upgradeSettingsOutput(UpgradeStep& step);
bool upgradeSettingsRegionsGenerator(UpgradeStep& step);
bool upgradeRenderChannelDenoiser(UpgradeStep& step);

// Lights and materials.
bool upgradeLightDome(UpgradeStep& step);
bool upgradeLightRect(UpgradeStep& step);
bool upgradeLightSphere(UpgradeStep& step);
bool upgradeBRDFTarnMtl(UpgradeStep& step);
// The shared rule set of the simple BRDFs (diffuse, reflection, refraction, SSS, Phong, Blinn,
// mirror, glass, glossy glass).
bool upgradeSimpleBRDF(UpgradeStep& step);

// The render-element channel list of the frame-buffer channel settings.
bool upgradeSettingsTFBChannels(UpgradeStep& step);

}  // namespace TarnCef

// Rule sets for environment, global illumination and sampling settings of layout version 7 or
// below.
#include "scene/Plugin.h"
#include "scene/PluginContainer.h"
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

namespace TarnCef {

namespace {

// As in the other rule files, P selects parameters and U user data; some keys below exist in both
// under related names, so the map matters as much as the key.
constexpr UpgradeMap P = UpgradeMap::Params;
constexpr UpgradeMap U = UpgradeMap::UserData;
constexpr UpgradeKind Int = UpgradeKind::Int;
constexpr UpgradeKind Float = UpgradeKind::Float;

const TarnCefColor kBlack{0.0f, 0.0f, 0.0f};

// An engine number that older files used for the engine now numbered 2.
constexpr int kOldEngine = 1;
constexpr int kEngineNow = 2;

}  // namespace

// All four use_ switches end as 1, so an old "off" has to be expressed in other keys first. For
// example use_gi = 0 becomes a black gi_tex_color with gi_tex_tex_on = 0, and then use_gi = 1. A
// second run would find only ones and overwrite the reflect and refract overrides with 1, so this
// must run once per plugin.
bool upgradeSettingsEnvironment(UpgradeStep& step) {
  // The four switches are required, read in this order; nothing is changed when one fails.
  int useBg = 0, useGi = 0, useReflect = 0, useRefract = 0;
  if (!step.readInt(P, "use_bg", useBg) || !step.readInt(P, "use_gi", useGi) ||
      !step.readInt(P, "use_reflect", useReflect) || !step.readInt(P, "use_refract", useRefract))
    return false;

  // Black with the texture turned off stands in for the switch. Any value other than 0 counts as
  // on and leaves colour and texture as they are.
  if (useGi == 0 &&
      (!step.setColor(U, "gi_tex_color", kBlack) || !step.setInt(U, "gi_tex_tex_on", 0)))
    return false;
  if (useBg == 0 &&
      (!step.setColor(U, "bg_tex_color", kBlack) || !step.setInt(U, "bg_tex_tex_on", 0)))
    return false;
  // override_gi is 1 whatever use_gi was, while the other two copy the old number: use_reflect = 0
  // gives override_reflect = 0.
  if (!step.setInt(U, "override_gi", 1) || !step.setInt(U, "override_reflect", useReflect) ||
      !step.setInt(U, "override_refract", useRefract))
    return false;

  // The result is ignored because bg_tex is optional, unlike the switches above; failing to read
  // it does not fail the upgrade.
  std::string background;
  step.readString(P, "bg_tex", background);
  // A slot that was switched off takes the background texture; one that was on keeps its own. The
  // matte texture below takes the background in both cases.
  if (useReflect == 0 && !step.setString(P, "reflect_tex", background)) return false;
  if (useRefract == 0 && !step.setString(P, "refract_tex", background)) return false;
  if (!step.setString(P, "secondary_matte_tex", background)) return false;

  // Comes last, so that a failure further up leaves the old switches in the plugin. The decisions
  // above use the local copies.
  for (const char* key : {"use_gi", "use_bg", "use_reflect", "use_refract"}) {
    if (!step.setInt(P, key, 1)) return false;
  }
  return true;
}

// This rule set removes the plugin instead of rewriting it, and returns true whatever the deletion
// does. The caller must not touch the plugin afterwards; upgradeLegacyPlugin returns straight
// after the rule set for that reason.
bool upgradeSettingsImageFilter(UpgradeStep& step) {
  // The record may be freed by the deletion: only the name is used from here on.
  const std::string name = step.plugin().name();
  step.container().deletePlugin(name, false, true, true);
  return true;
}

// Renumbers the two engines, mirrors them in user data and resets the rest. With primary 1 and
// secondary 3, primary_engine and its cache become 2, while secondary_engine is left alone and its
// cache becomes 3. An unreadable engine caches 0 and the parameter is not written.
bool upgradeSettingsGI(UpgradeStep& step) {
  int primary = step.intOr(P, "primary_engine", 0);
  int secondary = step.intOr(P, "secondary_engine", 0);
  if (primary == kOldEngine) {
    primary = kEngineNow;
    if (!step.setInt(P, "primary_engine", primary)) return false;
  }
  if (secondary == kOldEngine) {
    secondary = kEngineNow;
    if (!step.setInt(P, "secondary_engine", secondary)) return false;
  }
  // Must follow the renumbering, or the caches would keep the old number 1 beside a parameter of
  // 2.
  if (!step.setInt(U, "primary_engine_cache", primary) ||
      !step.setInt(U, "secondary_engine_cache", secondary))
    return false;
  static const UpgradeWrite rows[] = {
      {"primary_multiplier", P, Float, 1}, {"secondary_multiplier", P, Float, 1},
      {"reflect_caustics", P, Int, 0},     {"refract_caustics", P, Int, 1},
      {"saturation", P, Float, 1},         {"contrast", P, Float, 1},
      {"contrast_base", P, Float, 0.5},    {"ray_distance_on", P, Int, 0},
      {"ao_subdivs", P, Int, 8},
  };
  return step.apply(rows);
}

bool upgradeSettingsIrradianceMap(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"interp_frames", P, Int, 2},
      {"detail_enhancement", P, Int, 0},
      {"show_calc_phase", P, Int, 1},
      {"show_direct_light", P, Int, 1},
      {"show_samples", P, Int, 0},
      {"randomize_samples", P, Int, 1},
      {"multipass", P, Int, 0},
      {"interpolation_mode", P, Int, 1},
      {"lookup_mode", P, Int, 3},
      {"check_sample_visibility", P, Int, 0},
      {"calc_interp_samples", P, Int, 15},
      {"multiple_views", P, Int, 0},
  };
  return step.apply(rows);
}

// Keys that are not in the table keep their values from the file. retrace_leak_prevention and
// filter_size have to be Float rows: as Int, 0.8 and 0.06 would both become 0.
bool upgradeSettingsLightCache(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"world_scale", P, Int, 0},
      {"num_passes", P, Int, 0},
      {"depth", P, Int, 100},
      {"store_direct_light", P, Int, 1},
      {"show_calc_phase", P, Int, 1},
      {"adaptive_sampling", P, Int, 0},
      {"prefilter", P, Int, 1},
      {"prefilter_samples", P, Int, 20},
      {"use_for_glossy_rays", P, Int, 1},
      {"retrace_enabled", P, Int, 1},
      {"retrace_leak_prevention", P, Float, 0.8},
      {"filter_type", P, Int, 1},
      {"filter_samples", P, Int, 5},
      {"filter_size", P, Float, 0.06},
      {"multiple_views", P, Int, 0},
      {"premultiplied", P, Int, 1},
  };
  return step.apply(rows);
}

bool upgradeSettingsDMCGI(UpgradeStep& step) { return step.setInt(P, "subdivs", 8); }

bool upgradeSettingsCaustics(UpgradeStep& step) { return step.setInt(P, "show_calc_phase", 1); }

bool upgradeSettingsImageSampler(UpgradeStep& step) {
  // Types 1 and 3 stay; every other type, and an unreadable one, becomes 3.
  const int type = step.intOr(P, "type", 0);
  // The fallback of 0 is neither 1 nor 3, which is how an unreadable type ends up as 3. The write
  // sits last in the condition, so it runs only for a type that has to change.
  if (type != 1 && type != 3 && !step.setInt(P, "type", 3)) return false;

  static const UpgradeWrite shadeRate[] = {
      {"min_shade_rate", P, Int, 6},
      {"min_shade_rate_cache", U, Int, 6},
      {"fixed_subdivs", P, Int, 1},
  };
  if (!step.apply(shadeRate)) return false;
  step.removeParam("fixed_per_pixel_filtering");

  static const UpgradeWrite adaptive[] = {
      {"dmc_per_pixel_filtering", P, Int, 0},
      {"dmc_adaptive_method", P, Int, 1},
  };
  if (!step.apply(adaptive)) return false;
  // The switch is only read. Where it is off or unreadable, dmc_threshold keeps the value from the
  // file.
  if (step.boolOr(U, "dmc_use_dmc_sampler_thresh", false) &&
      !step.setFloat(P, "dmc_threshold", 0.01f))
    return false;

  static const char* const subdivision[] = {
      "subdivision_minRate",          "subdivision_maxRate",   "subdivision_edges",
      "subdivision_jitter",           "subdivision_threshold", "subdivision_normals",
      "subdivision_normals_threshold"};
  step.remove(subdivision);

  static const UpgradeWrite progressive[] = {
      {"progressive_minSubdivs", P, Int, 1},
      {"progressive_maxSubdivs", P, Int, 100},
      {"progressive_bundleSize", P, Int, 128},
      {"progressive_showMask", P, Int, 0},
      {"progressive_progNoiseThreshold", P, Int, 80},
      {"progressive_threshold", P, Float, 0.05},
      {"progressive_maxTime", P, Int, 0},
  };
  return step.apply(progressive);
}

// Both the amount and the threshold are fractions and need Float rows; the values from the file
// are not consulted.
bool upgradeSettingsDMCSampler(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"use_local_subdivs", P, Int, 0},
      {"adaptive_amount", P, Float, 0.85},
      {"adaptive_threshold", P, Float, 0.005},
      {"adaptive_min_samples", P, Int, 16},
  };
  return step.apply(rows);
}

}  // namespace TarnCef

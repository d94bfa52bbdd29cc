// Rule sets for the engine, options, raycaster, displacement, units and colour mapping settings of
// layout version 7 or below.
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

namespace TarnCef {

namespace {

// P addresses the plugin's parameters and U its user data; UpgradeStep passes the choice on to the
// Plugin accessors as a bool that is true for U.
constexpr UpgradeMap P = UpgradeMap::Params;
constexpr UpgradeMap U = UpgradeMap::UserData;
// The kind picks the setter and the cast in UpgradeStep::write. A fractional value needs Float:
// 6.3 in an Int row would be stored as 6.
constexpr UpgradeKind Int = UpgradeKind::Int;
constexpr UpgradeKind Float = UpgradeKind::Float;

// The custom quality preset of older files, and the number it has now.
constexpr int kOldCustomPreset = 5;
constexpr int kCustomPresetNow = 4;

}  // namespace

// Serves the class SettingsRTEngine and reads nothing, so values from the file under these keys
// are overwritten. Not to be confused with upgradeRTEngine, which serves the class RTEngine and
// removes noise_threshold, max_sample_level and max_render_time, three keys that are written here.
bool upgradeSettingsRTEngine(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"coherent_tracing", P, Int, 0},
      {"stereo_eye_distance", P, Float, 6.3},
      {"stereo_focus", P, Int, 0},
      {"enable_mask", P, Int, 0},
      {"max_draw_interval", P, Int, 150},
      {"min_draw_interval", P, Int, 50},
      {"low_gpu_thread_priority", P, Int, 1},
      {"interactivity", U, Int, 2},
      {"cpu_bundle_size", P, Int, 10},
      {"cpu_samples_per_pixel", P, Int, 1},
      {"gpu_bundle_size", P, Int, 128},
      {"gpu_samples_per_pixel", P, Int, 64},
      {"max_sample_level", P, Int, 10000},
      {"max_sample_level_cache", U, Int, 10000},
      {"max_sample_level_on", U, Int, 0},
      {"max_render_time", P, Float, 0},
      {"noise_threshold", P, Float, 0},
  };
  return step.apply(rows);
}

// Works in blocks of writes and removals, and stops at the first strict write that fails; what was
// changed before that stays changed. mtl_maxDepth, ray_bias and quality_preset are missing from
// the fixed tables on purpose of the order below: their values from the file are still needed
// there.
bool upgradeSettingsOptions(UpgradeStep& step) {
  static const UpgradeWrite geometryAndMaterials[] = {
      {"geom_doHidden", P, Int, 0},
      {"geom_backfaceCull", P, Int, 0},
      {"light_doDefaultLights", P, Int, 0},
      {"light_onlyGI", P, Int, 0},
      {"light_disableSelfIllumination", P, Int, 0},
      {"gi_dontRenderImage", P, Int, 0},
      {"gi_texFilteringMultiplier", P, Float, 5},
      {"mtl_doMaps", P, Int, 1},
      {"mtl_filterMaps", P, Int, 1},
      {"mtl_filterMapsForSecondaryRays", P, Int, 0},
      {"mtl_glossy", P, Int, 1},
      {"mtl_reflectionRefraction", P, Int, 1},
      {"mtl_limitDepth", P, Int, 1},
      {"mtl_transpCutoff", P, Float, 0.001},
  };
  if (!step.apply(geometryAndMaterials)) return false;

  static const char* const oldMisc[] = {"misc_lowThreadPriority", "misc_abortOnMissingAsset"};
  step.remove(oldMisc);

  static const UpgradeWrite assets[] = {
      {"misc_transferAssets", P, Int, 1},
      {"misc_useCachedAssets", P, Int, 1},
      {"dr_assetsCacheLimitType", P, Int, 2},
      {"dr_assetsCacheLimitValue", P, Int, 100},
      {"dr_overwriteLocalCacheSettings", P, Int, 1},
  };
  if (!step.apply(assets)) return false;

  static const char* const oldVolumes[] = {"probabilistic_vol_on", "probabilistic_vol_samples",
                                           "probabilistic_vol_gi_samples"};
  step.remove(oldVolumes);

  // An unreadable depth or bias counts as 0: the override stays off.
  const int maxDepth = step.intOr(P, "mtl_maxDepth", 0);
  // The parameter itself is left alone; user data receives a switch and a copy. A depth of 5 gives
  // mtl_maxDepth_on = true and a cache of 5, a depth of 0 gives false and 0. A negative depth also
  // counts as on.
  if (!step.setBool(U, "mtl_maxDepth_on", maxDepth != 0) ||
      !step.setInt(U, "mtl_maxDepth_cache", maxDepth))
    return false;
  // A bias that is not a number is not 0 either.
  const float rayBias = step.floatOr(P, "ray_bias", 0.0f);
  // Same scheme as the depth: a bias of 0.001 gives ray_bias_on = true and a cache of 0.001.
  // Writing the test as bias > 0 would switch negative biases and NaN off.
  if (!step.setBool(U, "ray_bias_on", !(rayBias == 0.0f)) ||
      !step.setFloat(U, "ray_bias_cache", rayBias))
    return false;

  // Preset 5 becomes 4 with quality_use_custom = 1. The step must run once per plugin: on a second
  // pass the preset reads 4, no longer matches, and the flag would be set back to 0.
  if (step.intOr(U, "quality_preset", 0) == kOldCustomPreset) {
    return step.setInt(U, "quality_preset", kCustomPresetNow) &&
           step.setInt(U, "quality_use_custom", 1);
  }
  // Reached for every preset other than 5, including a missing one, which counts as 0. The preset
  // number itself is not changed here.
  return step.setInt(U, "quality_use_custom", 0);
}

bool upgradeSettingsRaycaster(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"maxLevels", P, Int, 80},  {"minLeafSize", P, Int, 0}, {"faceLevelCoef", P, Float, 1},
      {"dynMemLimit", P, Int, 0}, {"embreeUseMB", P, Int, 1}, {"embreeLowMemory", P, Int, 0},
      {"optLevel", P, Int, 0},    {"embreeHair", P, Int, 1},  {"embreeRayPackets", P, Int, 0},
  };
  return step.apply(rows);
}

bool upgradeSettingsDefaultDisplacement(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"override_on", P, Int, 0},  {"edgeLength", P, Float, 4}, {"viewDependent", P, Int, 1},
      {"maxSubdivs", P, Int, 256}, {"amount", P, Float, 1},     {"relative", P, Int, 1},
      {"tightBounds", P, Int, 1},
  };
  return step.apply(rows);
}

// The scales are set to constants without looking at those in the file. The three scale rows must
// stay Float: as Int, the two small ones would be cut to 0.
bool upgradeSettingsUnitsInfo(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      // The float nearest to pi / 1500, written as 0.00209439.
      {"photometric_scale", P, Float, 0.0020943950},
      // The float nearest to 1 / 30, written as 0.0333333.
      {"seconds_scale", P, Float, 0.033333339},
      {"frames_scale", P, Float, 30},
      {"rgb_color_space", P, Int, 1},
  };
  return step.apply(rows);
}

bool upgradeSettingsColorMapping(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"type", P, Int, 0},           {"adaptation_only", P, Int, 2},
      {"dark_mult", P, Float, 1},    {"bright_mult", P, Float, 1},
      {"gamma", P, Float, 2.2},      {"affect_background", P, Int, 1},
      {"linearWorkflow", P, Int, 0},
  };
  if (!step.apply(rows)) return false;
  // The old clamp_output value is carried over to subpixel_mapping, so 1 gives 1 and an unreadable
  // one gives 0. clamp_output keeps its own value.
  return step.setInt(P, "subpixel_mapping", step.intOr(P, "clamp_output", 0));
}

}  // namespace TarnCef

// Rule sets for cameras, image output and the interactive engine of layout version 7 or below.
#include "scene/DebugOutput.h"
#include "scene/Plugin.h"
#include "scene/ValueMath.h"
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

#include <cmath>
#include <string>

namespace TarnCef {

namespace {

constexpr UpgradeMap P = UpgradeMap::Params;
constexpr UpgradeMap U = UpgradeMap::UserData;
constexpr UpgradeKind Int = UpgradeKind::Int;
constexpr UpgradeKind Float = UpgradeKind::Float;

// The exposure value from which the ISO of a camera without exposure is derived.
constexpr float kExposureValue = 8.6141f;

// The aspect-ratio choices in order; an image matching none is "custom".
const float kAspectRatios[] = {16.0f / 9.0f, 1.0f, 4.0f / 3.0f, 5.0f / 4.0f, 4.0f / 5.0f};
constexpr int kCustomAspect = 5;
constexpr float kAspectTolerance = 0.000001f;

int aspectIndex(float ratio) {
  for (int index = 0; index < kCustomAspect; ++index) {
    if (floatNear(ratio, kAspectRatios[index], kAspectTolerance)) return index;
  }
  return kCustomAspect;
}

// The aspect-ratio choice, and for a custom ratio its two sides. An image with a side of 0 has no
// ratio: its aspect entries are kept as they were, and it is reported.
bool writeAspect(UpgradeStep& step, int width, int height) {
  if (width == 0 || height == 0) {
    debugOutput("No aspect ratio for the image size " + std::to_string(width) + " x " +
                std::to_string(height) + " of " + step.plugin().name() + ": kept as it was");
    return true;
  }
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  const int index = aspectIndex(ratio);
  if (index == kCustomAspect) {
    const bool written = width > height
                             ? step.setFloat(U, "img_aspect_ratio_width", ratio) &&
                                   step.setFloat(U, "img_aspect_ratio_height", 1.0f)
                             : step.setFloat(U, "img_aspect_ratio_width", 1.0f) &&
                                   step.setFloat(U, "img_aspect_ratio_height", 1.0f / ratio);
    if (!written) return false;
  }
  return step.setInt(U, "img_aspect_ratio", index);
}

}  // namespace

bool upgradeCameraPhysical(UpgradeStep& step) {
  if (!step.setInt(P, "dont_affect_settings", 0)) return false;

  // A camera whose exposure was off gets the ISO that keeps its image as bright.
  bool exposure = true;
  if (step.readBool(P, "exposure", exposure) && !exposure) {
    float shutterSpeed = 0.0f, fNumber = 0.0f;
    if (step.readFloat(P, "shutter_speed", shutterSpeed) &&
        step.readFloat(P, "f_number", fNumber)) {
      const float iso = isoFromExposure(kExposureValue, shutterSpeed, fNumber);
      // A negative shutter speed or f-number has no ISO: the old one is kept, and it is reported.
      if (!std::isfinite(iso)) {
        debugOutput("No ISO for the shutter speed and f-number of " + step.plugin().name() +
                    ": kept as it was");
      } else if (!step.setFloat(P, "ISO", iso)) {
        return false;
      }
    }
  }

  static const UpgradeWrite rows[] = {
      {"exposure", P, Int, 1},
      {"type", P, Int, 0},
      {"specify_fov", P, Int, 1},
      {"film_width", P, Float, 36},
      {"zoom_factor", P, Float, 1},
      {"distortion", P, Float, 0},
      {"distortion_type", P, Int, 0},
      {"horizontal_shift", P, Float, 0},
      {"horizontal_offset", P, Float, 0},
      {"vertical_offset", P, Float, 0},
      {"specify_focus", P, Int, 1},
      {"optical_vignetting", P, Int, 0},
      {"subdivs", P, Int, 1},
      {"bmpaperture_enable", P, Int, 0},
      {"bmpaperture_resolution", P, Int, 512},
      {"override_focal_length", U, Int, 0},
      {"specify_film_width", U, Int, 0},
  };
  return step.apply(rows);
}

bool upgradeSettingsCamera(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"dont_affect_settings", P, Int, 0},
      {"height", P, Int, 180},
      // The float nearest to 2 pi, written as 6.28319.
      {"fov", P, Float, 6.2831855},
      {"auto_fit", P, Int, 1},
      {"dist", P, Int, 2},
      {"curve", P, Int, 1},
  };
  if (!step.apply(rows)) return false;
  // Types 0, 9 and 10 stay, as does a type that cannot be read; every other becomes 0.
  int type = 0;
  if (!step.readInt(P, "type", type) || type == 0 || type == 9 || type == 10) return true;
  return step.setInt(P, "type", 0);
}

bool upgradeRTEngine(UpgradeStep& step) {
  if (!step.setInt(P, "enabled", 0) || !step.setInt(U, "render_mode", -1)) return false;
  static const char* const oldKeys[] = {"rt_mode",          "noise_threshold",
                                        "max_sample_level", "max_render_time",
                                        "show_mask",        "stop_when_render_done"};
  step.remove(oldKeys);
  return true;
}

bool upgradeSettingsOutput(UpgradeStep& step) {
  static const char* const oldKeys[] = {"img_imageAspect",        "img_imageAspectLocked",
                                        "render_specific_frames", "frame_rate",
                                        "render_frame_range",     "img_imageAspect_ratio"};
  step.remove(oldKeys);

  // The image size is required.
  int width = 0, height = 0;
  if (!step.readInt(P, "img_width", width) || !step.readInt(P, "img_height", height)) return false;
  if (!writeAspect(step, width, height)) return false;

  // The bitmap and both regions cover the whole image.
  const UpgradeWrite rows[] = {
      {"bmp_width", P, Int, static_cast<double>(width)},
      {"bmp_height", P, Int, static_cast<double>(height)},
      {"rgn_left", P, Int, 0},
      {"rgn_top", P, Int, 0},
      {"rgn_width", P, Int, static_cast<double>(width)},
      {"rgn_height", P, Int, static_cast<double>(height)},
      {"r_left", P, Int, 0},
      {"r_top", P, Int, 0},
      {"r_width", P, Int, static_cast<double>(width)},
      {"r_height", P, Int, static_cast<double>(height)},
  };
  return step.apply(rows);
}

bool upgradeSettingsRegionsGenerator(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"xymeans", P, Int, 0},
      {"seqtype", P, Int, 4},
      {"reverse", P, Int, 0},
      {"dynbuckets", P, Int, 1},
  };
  return step.apply(rows);
}

bool upgradeRenderChannelDenoiser(UpgradeStep& step) {
  return step.setInt(U, "enabled_cache", step.intOr(P, "enabled", 1));
}

}  // namespace TarnCef

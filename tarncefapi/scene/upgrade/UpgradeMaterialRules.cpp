// Rule sets for lights and materials of layout version 7 or below.
#include "scene/Plugin.h"
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

#include <string>

namespace TarnCef {

namespace {

constexpr UpgradeMap P = UpgradeMap::Params;
constexpr UpgradeMap U = UpgradeMap::UserData;
constexpr UpgradeKind Int = UpgradeKind::Int;
constexpr UpgradeKind Float = UpgradeKind::Float;

}  // namespace

bool upgradeLightDome(UpgradeStep& step) { return step.setFloat(P, "tex_adaptive", 1.0f); }

bool upgradeLightRect(UpgradeStep& step) {
  static const UpgradeWrite rows[] = {
      {"tex_adaptive", P, Float, 1},
      {"noDecay", P, Int, 0},
      {"ignoreLightNormals", P, Int, 1},
  };
  return step.apply(rows);
}

bool upgradeLightSphere(UpgradeStep& step) { return step.setInt(P, "noDecay", 0); }

bool upgradeBRDFTarnMtl(UpgradeStep& step) {
  if (!step.setInt(P, "use_environment_override", 0)) return false;
  // Tolerant: a material whose metadata lacks the key still ends with its frames refreshed.
  step.plugin().setBool("linear_workflow", true, true);
  step.refreshFrames();
  return true;
}

bool upgradeSimpleBRDF(UpgradeStep& step) {
  TarnCefColor color{0.0f, 0.0f, 0.0f};
  step.readColor(P, "color", color);
  std::string texture;
  step.readString(P, "color_tex", texture);
  const float multiplier = step.floatOr(P, "color_tex_mult", 1.0f);

  // The colour, texture and multiplier move into the frame of color_tex; every write is tolerant.
  Plugin& plugin = step.plugin();
  plugin.setFloat("color_tex_mult", 1.0f, false);
  plugin.setColor("color_tex_color", color, true);
  plugin.setString("color_tex_tex", texture, true);
  plugin.setFloat("color_tex_tex_mult", multiplier, true);
  plugin.setBool("linear_workflow", true, true);
  step.refreshFrames();
  return true;
}

}  // namespace TarnCef

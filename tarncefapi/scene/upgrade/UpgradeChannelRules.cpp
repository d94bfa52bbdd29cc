// The render elements of older frame-buffer channel settings: a list of display names in
// "channel_names" becomes one user-data switch per render element.
#include "scene/upgrade/UpgradeRuleSets.h"
#include "scene/upgrade/UpgradeStep.h"

#include <map>
#include <string>
#include <vector>

namespace TarnCef {

namespace {

constexpr UpgradeMap P = UpgradeMap::Params;
constexpr UpgradeMap U = UpgradeMap::UserData;

// Display name (exact letter case) -> the user-data switch of the render element. Built as the
// library loads (below), so that the building is never under way when a thread forks.
const std::map<std::string, std::string>& channelKeys() {
  static const std::map<std::string, std::string> table = {
      {"Atmosphere", "re_atmosphere"},
      {"Diffuse", "re_diffuse"},
      {"Reflection", "re_reflection"},
      {"Refraction", "re_refraction"},
      {"Self-illumination", "re_self_illumination"},
      {"Shadow", "re_shadows"},
      {"Specular", "re_specular"},
      {"Lighting", "re_lighting"},
      {"GI", "re_gi"},
      {"Caustics", "re_caustics"},
      {"Raw GI", "re_raw_gi"},
      {"Raw Light", "re_raw_light"},
      {"Raw Shadow", "re_raw_shadow"},
      {"RenderID", "re_render_id"},
      {"Material ID", "re_mat_id"},
      {"Node ID", "re_node_id"},
      {"Reflection Filter", "re_reflect_filter"},
      {"Raw Reflection", "re_raw_reflection"},
      {"Refraction Filter", "re_refract_filter"},
      {"Raw Refraction", "re_raw_refraction"},
      {"Normals", "re_geo_normals"},
      {"Background", "re_background"},
      {"Matte Shadow", "re_matte_shadow"},
      {"Total Light", "re_total_light"},
      {"Raw Total Light", "re_raw_total_light"},
      {"Bump Normal", "re_normals_and_bump"},
      {"Sample Rate", "re_sample_rate"},
      {"SSS2", "re_sss"},
      {"DR Bucket", "re_dr_buckets"},
      {"TarnMtl Reflect Glossiness", "re_reflect_glossiness"},
      {"TarnMtl Reflect Highlight Glossiness", "re_reflect_hilight_glossiness"},
      {"TarnMtl Refract Glossiness", "re_refract_glossiness"},
  };
  return table;
}

[[maybe_unused]] const bool kChannelKeysMadeAtLoad = (channelKeys(), true);

}  // namespace

bool upgradeSettingsTFBChannels(UpgradeStep& step) {
  const auto& table = channelKeys();
  std::vector<std::string> names;
  step.readList(P, "channel_names", names);
  for (const auto& name : names) {
    const auto found = table.find(name);
    if (found == table.end()) continue;
    if (!step.setInt(U, found->second.c_str(), 1)) return false;
  }
  // Names the table does not know go with the rest.
  return step.setList(P, "channel_names", {});
}

}  // namespace TarnCef

// The upgrade beside metadata that lacks keys the rules write, or gives them other types
// (fixtures/gaps/TarnPlugins.json): strict writes that fail end the upgrade with "Failed to set
// <class>::<key>", keeping what was written before; required reads that fail end it silently;
// tolerant writes never end it.
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

using testing::gone;
using testing::P;
using testing::RuleCase;
using testing::runCase;
using testing::U;

TEST(SceneUpgradeGaps, FailedWritesAndReadsEndTheUpgrade) {
  const RuleCase cases[] = {
      // The rule of every version fails before any rule of layout 7 or below runs.
      {"options without batch_render metadata, layout 3",
       "SettingsOptions",
       3,
       {},
       {},
       false,
       {P("geom_doHidden", "1"), gone("batch_render"), gone("quality_use_custom")},
       "Failed to set SettingsOptions::batch_render\r\n"},
      {"options without batch_render metadata, layout 9",
       "SettingsOptions",
       9,
       {},
       {},
       false,
       {gone("batch_render")},
       "Failed to set SettingsOptions::batch_render\r\n"},
      // The writes before the missing user-data key stay, those after it are not made.
      {"interactive engine settings without interactivity",
       "SettingsRTEngine",
       7,
       {},
       {},
       false,
       {P("coherent_tracing", "0"), P("stereo_eye_distance", "6.3"), P("stereo_focus", "0"),
        P("enable_mask", "0"), P("max_draw_interval", "150"), P("min_draw_interval", "50"),
        P("low_gpu_thread_priority", "1"), gone("interactivity"), P("cpu_bundle_size", "64"),
        U("max_sample_level_cache", "0")},
       "Failed to set SettingsRTEngine::interactivity\r\n"},
      // The fifth write (show_samples) has no metadata: the first four remain.
      {"irradiance map without show_samples",
       "SettingsIrradianceMap",
       5,
       {},
       {},
       false,
       {P("interp_frames", "2"), P("detail_enhancement", "0"), P("show_calc_phase", "1"),
        P("show_direct_light", "1"), P("multipass", "1"), gone("show_samples")},
       "Failed to set SettingsIrradianceMap::show_samples\r\n"},
      // An integer ISO parameter does not take the float the rule computes.
      {"physical camera whose ISO is an integer",
       "CameraPhysical",
       7,
       {{"exposure", "0"}, {"shutter_speed", "200"}, {"f_number", "8"}},
       {},
       false,
       {P("dont_affect_settings", "0"), P("ISO", "100"), P("exposure", "0")},
       "Failed to set CameraPhysical::ISO\r\n"},
      // A switch of string type refuses the integer; the switches before it stay and the list is
      // kept.
      {"channel list with a switch of the wrong type",
       "SettingsTFBChannels",
       7,
       {{"channel_names", "List(Diffuse, DR Bucket, Unknown)"}},
       {},
       false,
       {U("re_diffuse", "1"), U("re_dr_buckets", ""),
        P("channel_names", "List(Diffuse, DR Bucket, Unknown)")},
       "Failed to set SettingsTFBChannels::re_dr_buckets\r\n"},
      {"channel list without the failing name",
       "SettingsTFBChannels",
       7,
       {{"channel_names", "List(Diffuse)"}},
       {},
       true,
       {U("re_diffuse", "1"), P("channel_names", "List()")}},
      // A switch that a read of its type does not accept is a required read that fails: nothing
      // changes and nothing is said.
      {"environment whose use_gi is a float",
       "SettingsEnvironment",
       7,
       {{"use_bg", "0"}},
       {},
       false,
       {},
       "",
       true},
      {"output whose width is a float",
       "SettingsOutput",
       7,
       {{"img_width", "1920"}},
       {},
       false,
       {P("img_width", "1920"), P("img_height", "480"), gone("bmp_width")}},
      // Tolerant writes: a material without linear_workflow or frame keys still ends with true.
      {"standard material without linear_workflow",
       "BRDFTarnMtl",
       7,
       {{"diffuse", ""}},
       {},
       true,
       {P("use_environment_override", "0"), gone("linear_workflow"), P("diffuse", "/p/diffuse")}},
      {"glass without a multiplier or frame keys",
       "BRDFGlass",
       7,
       {{"color", "Color(1, 0, 0)"}, {"color_tex", "/bitmap"}},
       {},
       true,
       {P("color", "Color(1, 0, 0)"), P("color_tex", "/bitmap"), gone("color_tex_mult"),
        gone("color_tex_color"), gone("color_tex_tex"), gone("color_tex_tex_mult"),
        gone("linear_workflow")}},
  };
  for (const auto& c : cases) runCase(c);
}

}  // namespace
}  // namespace TarnCef

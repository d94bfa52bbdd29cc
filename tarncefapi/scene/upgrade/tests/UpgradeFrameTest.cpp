// The frame of the upgrade: null inputs, the conversion of the older Fresnel texture at every
// layout version, exact class names, and the image filter that leaves its container.
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include "DebugOutputCapture.h"
#include "RecordingHostEvents.h"
#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

namespace TarnCef {
namespace {

using testing::DebugOutputCapture;
using testing::makePlugin;
using testing::paramOf;
using testing::paramsOf;
using testing::pluginNames;
using testing::replaceMaps;
using testing::ScopedRecordingHostEvents;
using testing::userDataOf;

// With one argument null, the upgrade gives false and says nothing. The two calls together cover
// both arguments, each beside a valid other one.
TEST(SceneUpgradeFrame, NullContainerOrPluginFailsSilently) {
  SceneRef scene(new Scene("null"));
  Plugin* plugin = makePlugin(*scene, "SettingsDMCGI", {{"subdivs", "20"}});
  ASSERT_NE(plugin, nullptr);
  // Capturing starts once the plugin is made, so the empty text expected at the end speaks only of
  // the two calls.
  DebugOutputCapture output;
  EXPECT_FALSE(upgradeLegacyPlugin(nullptr, plugin, 3));
  EXPECT_FALSE(upgradeLegacyPlugin(scene.get(), nullptr, 3));
  // The first call did get a plugin, so the kept "20" shows that a null container is refused
  // before the value is touched.
  EXPECT_EQ(paramOf(*scene, "/p", "subdivs"), "20");
  EXPECT_EQ(output.text(), "");
}

// The old Fresnel texture's values, each different from its metadata default.
const TextMap kFresnelValues = {
    {"fresnel_ior", "1.8"},
    {"fresnel_ior_tex", "/ior_map"},
    {"fresnel_ior_tex_mult", "0.5"},
    {"refract_ior", "2.4"},
    {"refract_ior_tex", ""},
    {"refract_ior_tex_mult", "0.25"},
    {"white_color", "AColor(0.9, 0.8, 0.7, 1)"},
    {"white_color_tex", "/white_map"},
    {"white_color_tex_mult", "0.6"},
    {"black_color", "AColor(0.1, 0.2, 0.3, 1)"},
    {"black_color_tex", ""},
    {"black_color_tex_mult", "0.4"},
    {"invert", "1"},
    {"perpendicular_color", "AColor(1, 0, 0, 1)"},
};

// The conversion clears the old user data before it moves parameters there, and clears the
// parameters only after the moves. Swapping either pair would lose the moved values, which the
// exact comparisons of both maps would show.
TEST(SceneUpgradeFrame, FresnelTextureOfAnyVersionBecomesTexFresnelWithFrames) {
  // The rules for layout 7 and below apply to version 3 but not to 9 or 8, so equal results show
  // that this conversion doesn't hang on the version. Each pass needs a new scene because the
  // upgrade rewrites the record in place.
  for (const int version : {9, 8, 3}) {
    SceneRef scene(new Scene("fresnel"));
    Plugin* plugin = makePlugin(*scene, "TexFresnelZEMKOR", kFresnelValues, {}, "/f");
    ASSERT_NE(plugin, nullptr);
    // This entry must exist beforehand: it is not among the moved keys, so its absence from the
    // map below proves that the old user data was dropped.
    ASSERT_EQ(userDataOf(*plugin).count("legacy_mode"), 1u);
    EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), plugin, version)) << version;

    EXPECT_EQ(plugin->className(), "TexFresnel");
    // The moved values, the switches, and nothing else of the old user data.
    EXPECT_EQ(userDataOf(*plugin), (TextMap{{"black_color_color", "AColor(0.1, 0.2, 0.3, 1)"},
                                            {"black_color_tex", ""},
                                            {"black_color_tex_mult", "0.4"},
                                            {"black_color_tex_on", "1"},
                                            {"fresnel_ior_tex_float", "1.8"},
                                            {"fresnel_ior_tex_tex", "/ior_map"},
                                            {"fresnel_ior_tex_tex_mult", "0.5"},
                                            {"fresnel_ior_tex_tex_on", "1"},
                                            {"refract_ior_tex_float", "2.4"},
                                            {"refract_ior_tex_tex", ""},
                                            {"refract_ior_tex_tex_mult", "0.25"},
                                            {"refract_ior_tex_tex_on", "1"},
                                            {"white_color_color", "AColor(0.9, 0.8, 0.7, 1)"},
                                            {"white_color_tex", "/white_map"},
                                            {"white_color_tex_mult", "0.6"},
                                            {"white_color_tex_on", "1"}}))
        << version;
    // Only the four frame parameters, each pointing at its frame.
    EXPECT_EQ(paramsOf(*plugin), (TextMap{{"black_color", "/f/black_color"},
                                          {"fresnel_ior_tex", "/f/fresnel_ior_tex"},
                                          {"refract_ior_tex", "/f/refract_ior_tex"},
                                          {"white_color", "/f/white_color"}}))
        << version;
    // The frames carry the moved values.
    EXPECT_EQ(paramOf(*scene, "/f/white_color", "color"), "AColor(0.9, 0.8, 0.7, 1)");
    // The parameters were cleared, so the frame can only have taken this text from the user data,
    // where the key has the same name as the old parameter.
    EXPECT_EQ(paramOf(*scene, "/f/white_color", "texture"), "/white_map");
    EXPECT_EQ(paramOf(*scene, "/f/white_color", "texture_multiplier"), "0.6");
    // A frame holds a color, so the single number 1.8 from fresnel_ior_tex_float arrives as three
    // equal channels.
    EXPECT_EQ(paramOf(*scene, "/f/fresnel_ior_tex", "color"), "Color(1.8,1.8,1.8)");
    EXPECT_EQ(paramOf(*scene, "/f/fresnel_ior_tex", "texture"), "/ior_map");
    // The multiplier reaches its frame even though refract_ior_tex is empty, so a frame without a
    // texture still keeps 0.25.
    EXPECT_EQ(paramOf(*scene, "/f/refract_ior_tex", "texture_multiplier"), "0.25");
  }
}

// A move whose parameter is missing writes nothing, so with no parameters at all only the fixed
// parts of the conversion remain: four switches and four empty parameters.
TEST(SceneUpgradeFrame, FresnelTextureWithoutParametersGetsOnlyTheSwitchesAndEmptyParameters) {
  SceneRef scene(new Scene("bare fresnel"));
  Plugin* plugin = scene->newPlugin("TexFresnelZEMKOR", "/f", "texture", false);
  ASSERT_NE(plugin, nullptr);
  // The maps are replaced so that no metadata default can feed a move. white_color_color is a key
  // the conversion itself writes, so it would pass for a moved value if the old user data were
  // kept.
  replaceMaps(*plugin, {}, {{"white_color_color", "AColor(1, 1, 1, 1)"}, {"note", "old"}});
  DebugOutputCapture output;  // the refresh reports the incomplete frames
  // The result is true despite the reported frames, as the conversion does not pass on the outcome
  // of the refresh.
  EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), plugin, 9));
  EXPECT_EQ(plugin->className(), "TexFresnel");
  EXPECT_EQ(userDataOf(*plugin), (TextMap{{"black_color_tex_on", "1"},
                                          {"fresnel_ior_tex_tex_on", "1"},
                                          {"refract_ior_tex_tex_on", "1"},
                                          {"white_color_tex_on", "1"}}));
  EXPECT_EQ(paramsOf(*plugin), (TextMap{{"black_color", ""},
                                        {"fresnel_ior_tex", ""},
                                        {"refract_ior_tex", ""},
                                        {"white_color", ""}}));
  // No frame plugin such as "/f/white_color" was made, which is why the four parameters stay empty
  // instead of naming one.
  EXPECT_EQ(pluginNames(*scene), std::vector<std::string>{"/f"});
}

// Names that differ only in case or by a trailing space are treated like an unknown class: the
// upgrade succeeds and changes nothing.
TEST(SceneUpgradeFrame, ClassNamesMatchExactly) {
  SceneRef scene(new Scene("case"));
  for (const char* className :
       {"settingsGI", "SETTINGSOPTIONS", "TexFresnelZemkor", "SettingsGI ", "NoSuchClass"}) {
    Plugin* plugin = scene->newPlugin(className, std::string("/") + className, "settings", false);
    ASSERT_NE(plugin, nullptr) << className;
    // Both keys are ones that rules work on, primary_engine for SettingsGI and fresnel_ior for the
    // Fresnel texture, so a looser name match would have something to change.
    replaceMaps(*plugin, {{"primary_engine", "1"}, {"fresnel_ior", "1.5"}}, {});
    DebugOutputCapture output;
    EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), plugin, 3)) << className;
    EXPECT_EQ(plugin->className(), className);
    EXPECT_EQ(paramsOf(*plugin), (TextMap{{"fresnel_ior", "1.5"}, {"primary_engine", "1"}}));
    EXPECT_TRUE(userDataOf(*plugin).empty()) << className;
    EXPECT_EQ(output.text(), "") << className;
  }
}

TEST(SceneUpgradeFrame, ImageFilterLeavesWithItsChildrenAndTheReferencesToIt) {
  ScopedRecordingHostEvents events;
  SceneRef scene(new Scene("filter"));
  ASSERT_NE(makePlugin(*scene, "SettingsImageFilter", {}, {}, "/SettingsImageFilter"), nullptr);
  ASSERT_NE(makePlugin(*scene, "TexBitmap", {}, {}, "/SettingsImageFilter/kernel"), nullptr);
  // This name begins with the first filter's whole name but has no "/" after it, so it is no child
  // and must survive. Its parameter refers to the child, not to the filter itself.
  ASSERT_NE(
      makePlugin(*scene, "SettingsImageFilter", {{"filter_tex", "/SettingsImageFilter/kernel"}}, {},
                 "/SettingsImageFilterTwo"),
      nullptr);
  ASSERT_NE(
      makePlugin(*scene, "TexCombineColor", {{"texture", "/SettingsImageFilter"}}, {}, "/use"),
      nullptr);
  // Making the plugins may have recorded events; dropping them lets the later check for an empty
  // list cover the upgrade alone.
  events.sink.clear();

  // The record is held as the readers hold it, since the deletion lets it go.
  const PluginRef filter = scene->findPluginRef("/SettingsImageFilter");
  // Layout 7 here and layout 8 at the end mark the boundary: a filter of the same class leaves at
  // 7 and stays at 8.
  EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), filter.get(), 7));
  EXPECT_EQ(pluginNames(*scene), (std::vector<std::string>{"/SettingsImageFilterTwo", "/use"}));
  // References to the filter and to its deleted child both become empty texts, while the plugins
  // holding them remain.
  EXPECT_EQ(paramOf(*scene, "/use", "texture"), "");
  EXPECT_EQ(paramOf(*scene, "/SettingsImageFilterTwo", "filter_tex"), "");
  EXPECT_TRUE(events.sink.events().empty());
  // The reference keeps the record alive after its removal, so it can still be asked for its
  // owner, which is now null.
  EXPECT_EQ(filter->owner(), nullptr);

  // Of layout 8 it stays.
  const PluginRef second = scene->findPluginRef("/SettingsImageFilterTwo");
  EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), second.get(), 8));
  EXPECT_TRUE(scene->hasPlugin("/SettingsImageFilterTwo"));
}

}  // namespace
}  // namespace TarnCef

// A tnopt file of layout version 3 read end to end: the reader's own translation, then the upgrade
// of every plugin, then the merge. The settings afterwards are compared with their dump
// (fixtures/old_settings.json), and the values the rules derive are checked on their own.
#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace TarnCef {
namespace {

using testing::DebugOutputCapture;
using testing::paramOf;
using testing::pluginNames;

std::string fixturePath(const std::string& name) {
  return std::string(UPGRADE_TESTS_DIR) + "/fixtures/" + name;
}

std::string readFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string userDataOf(Scene& scene, const std::string& plugin, const std::string& key) {
  std::string value;
  EXPECT_TRUE(scene.getUserData(plugin, key, value)) << plugin << "::" << key;
  return value;
}

TEST(SceneOldSettingsFile, Version3SettingsLoadIntoTheCurrentLayout) {
  SceneRef scene(new Scene("old settings"));
  DebugOutputCapture output;
  ASSERT_TRUE(scene->loadTNopt(fixturePath("old_settings.tnopt"), false));
  EXPECT_EQ(output.count("Trouble upgrading"), 0u) << output.text();

  // The image filter is gone; the channel settings carry their current class name.
  EXPECT_EQ(
      pluginNames(*scene),
      (std::vector<std::string>{"/CameraPhysical", "/SettingsDMCGI", "/SettingsEnvironment",
                                "/SettingsGI", "/SettingsLightCache", "/SettingsOptions",
                                "/SettingsOutput", "/SettingsTFBChannels", "/SettingsUnitsInfo"}));

  // The worked values of the rules.
  EXPECT_EQ(paramOf(*scene, "/CameraPhysical", "ISO"), "3266.69");
  EXPECT_EQ(paramOf(*scene, "/CameraPhysical", "exposure"), "1");
  EXPECT_EQ(userDataOf(*scene, "/SettingsOutput", "img_aspect_ratio"), "5");
  EXPECT_EQ(userDataOf(*scene, "/SettingsOutput", "img_aspect_ratio_width"), "2");
  EXPECT_EQ(userDataOf(*scene, "/SettingsOutput", "img_aspect_ratio_height"), "1");
  EXPECT_EQ(paramOf(*scene, "/SettingsUnitsInfo", "seconds_scale"), "0.0333333");
  EXPECT_EQ(paramOf(*scene, "/SettingsGI", "primary_engine"), "2");
  EXPECT_EQ(userDataOf(*scene, "/SettingsOptions", "batch_render"), "0");
  EXPECT_EQ(userDataOf(*scene, "/SettingsOptions", "quality_preset"), "4");
  EXPECT_EQ(userDataOf(*scene, "/SettingsTFBChannels", "re_sss"), "1");
  EXPECT_EQ(paramOf(*scene, "/SettingsTFBChannels", "channel_names"), "List()");
  // Of layout 8, left as the file has it.
  EXPECT_EQ(paramOf(*scene, "/SettingsDMCGI", "subdivs"), "20");

  std::string dump;
  scene->getPluginsJson(dump);
  EXPECT_EQ(dump, readFile(fixturePath("old_settings.json")));
}

}  // namespace
}  // namespace TarnCef

// The numbers the upgrade derives or writes, against the same numbers recomputed by Python from
// their definitions (upgrade_numbers.py, standard library only).
#include "scene/upgrade/UpgradeLegacyPlugin.h"

#include "UpgradeTestSupport.h"

#include "plat/testing/HostTool.h"

#include <gtest/gtest.h>

#include <sstream>

namespace TarnCef {
namespace {

using testing::makePlugin;

// One answer line of the Python script per request line.
std::vector<std::string> askPython(const std::vector<std::string>& requests) {
  // All requests go to one run of the script, and answers are matched to them by position, so the
  // script must print exactly one line per request, in order.
  std::string input;
  for (const auto& request : requests) input += request + "\n";
  const auto run = plat::testing::runHostTool(
      {"python3", std::string(UPGRADE_TESTS_DIR) + "/upgrade_numbers.py"}, input);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> answers;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  // A wrong number of answers is reported here, then the list is brought to the expected length so
  // that callers can index it. Missing answers become empty texts and fail their own comparisons.
  EXPECT_EQ(answers.size(), requests.size());
  answers.resize(requests.size());
  return answers;
}

// The upgraded texts of a plugin of the class made with the input texts (layout 7).
TextMap upgraded(const std::string& className, const TextMap& params, bool userData) {
  SceneRef scene(new Scene("numbers"));
  Plugin* plugin = makePlugin(*scene, className, params);
  EXPECT_NE(plugin, nullptr) << className;
  // An ASSERT cannot be used in a function that returns a value, so the failure is noted above and
  // an empty map returned; a caller's at() then throws instead of a null plugin being used.
  if (!plugin) return {};
  EXPECT_TRUE(upgradeLegacyPlugin(scene.get(), plugin, 7)) << className;
  // The map is returned by value, so it outlives the scene, which is local to this function.
  return userData ? testing::userDataOf(*plugin) : testing::paramsOf(*plugin);
}

TEST(SceneUpgradeNumbers, IsoOfCamerasWithoutExposure) {
  // Shutter speed and f-number stay texts, so the script and the plugin are given the same digits.
  const std::pair<const char*, const char*> cameras[] = {
      {"200", "8"},  {"60", "2.8"}, {"1000", "1.4"}, {"0.5", "16"},
      {"30", "5.6"}, {"125", "11"}, {"4000", "22"},  {"1", "1"}};
  std::vector<std::string> requests;
  for (const auto& [shutter, fNumber] : cameras)
    requests.push_back(std::string("iso ") + shutter + " " + fNumber);
  const auto expected = askPython(requests);
  // Fixing one answer, for shutter 200 and f-number 8, checks the script too; otherwise an error
  // shared by script and rule would go unnoticed.
  EXPECT_EQ(expected[0], "3266.69") << "the worked value";
  for (size_t i = 0; i < std::size(cameras); ++i) {
    const auto params = upgraded(
        "CameraPhysical",
        {{"exposure", "0"}, {"shutter_speed", cameras[i].first}, {"f_number", cameras[i].second}},
        false);
    // Texts are compared, not numbers, so the rounding to six significant digits, as in 3266.69,
    // has to agree as well.
    EXPECT_EQ(params.at("ISO"), expected[i]) << requests[i];
  }
}

TEST(SceneUpgradeNumbers, AspectRatiosOfOutputSizes) {
  const std::pair<int, int> sizes[] = {{1920, 1080}, {800, 600},   {1000, 500},  {500, 1000},
                                       {1366, 768},  {768, 1366},  {1280, 1024}, {1024, 1280},
                                       {1000, 1000}, {2560, 1080}, {7, 3},       {3, 7},
                                       {4096, 2160}, {1, 1},       {720, 576}};
  std::vector<std::string> requests;
  for (const auto& [width, height] : sizes)
    requests.push_back("aspect " + std::to_string(width) + " " + std::to_string(height));
  const auto expected = askPython(requests);
  // The first field is img_aspect_ratio, and the sides follow only when it is 5. So 1920 by 1080
  // gives 0 and two dashes, 1000 by 500 gives 5 with sides 2 and 1, and the swapped 500 by 1000
  // gives 5 with 1 and 2.
  EXPECT_EQ(expected[0], "0 - -");
  EXPECT_EQ(expected[2], "5 2 1");
  EXPECT_EQ(expected[3], "5 1 2");
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const auto userData = upgraded("SettingsOutput",
                                   {{"img_width", std::to_string(sizes[i].first)},
                                    {"img_height", std::to_string(sizes[i].second)}},
                                   true);
    const bool custom = userData.at("img_aspect_ratio") == "5";
    // Sides that are not written keep the metadata defaults "4" and "3".
    const std::string actual = userData.at("img_aspect_ratio") + " " +
                               (custom ? userData.at("img_aspect_ratio_width") : "-") + " " +
                               (custom ? userData.at("img_aspect_ratio_height") : "-");
    EXPECT_EQ(actual, expected[i]) << requests[i];
    // The dashes hide the sides from the comparison above, so a rule that wrote them without
    // choosing 5 would be caught only here.
    if (!custom) {
      EXPECT_EQ(userData.at("img_aspect_ratio_width"), "4") << requests[i];
      EXPECT_EQ(userData.at("img_aspect_ratio_height"), "3") << requests[i];
    }
  }
}

TEST(SceneUpgradeNumbers, FixedFloatsAreWrittenAsTheirSinglePrecisionTexts) {
  // The number is kept as text so that the script receives the digits as written, not a value
  // already rounded by C++.
  struct Written {
    const char* className;
    const char* key;
    const char* number;  // the number the rules name
  };
  const Written written[] = {
      {"SettingsUnitsInfo", "photometric_scale", "0.0020943950"},
      {"SettingsUnitsInfo", "seconds_scale", "0.033333339"},
      {"SettingsUnitsInfo", "frames_scale", "30"},
      {"SettingsCamera", "fov", "6.2831855"},
      {"SettingsRTEngine", "stereo_eye_distance", "6.3"},
      {"SettingsLightCache", "retrace_leak_prevention", "0.8"},
      {"SettingsLightCache", "filter_size", "0.06"},
      {"SettingsDMCSampler", "adaptive_threshold", "0.005"},
      {"SettingsDMCSampler", "adaptive_amount", "0.85"},
      {"SettingsOptions", "mtl_transpCutoff", "0.001"},
      {"SettingsColorMapping", "gamma", "2.2"},
      {"SettingsImageSampler", "progressive_threshold", "0.05"},
  };
  std::vector<std::string> requests;
  for (const auto& w : written) requests.push_back(std::string("float ") + w.number);
  const auto expected = askPython(requests);
  // In 0.0020943950 the digits after the sixth significant one are exactly half a step, so the
  // single-precision value decides between an ending of 439 and 440. The expected text ends in
  // 439.
  EXPECT_EQ(expected[0], "0.00209439");
  EXPECT_EQ(expected[1], "0.0333333");
  // Each row upgrades a new plugin holding only metadata defaults, so the three SettingsUnitsInfo
  // rows do not affect one another.
  for (size_t i = 0; i < std::size(written); ++i)
    EXPECT_EQ(upgraded(written[i].className, {}, false).at(written[i].key), expected[i])
        << written[i].className << "::" << written[i].key;
}

}  // namespace
}  // namespace TarnCef

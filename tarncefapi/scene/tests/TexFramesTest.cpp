// Texture frames: the child texture plugins built from a frame parameter's user data, in every
// mode, and what the parameter points at afterwards.
#include "scene/Scene.h"

#include "SceneTestHelpers.h"
#include "scene/TexFrames.h"

#include "DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TarnCef {
namespace {

using testing::eraseUserData;
using testing::paramsOf;
using testing::pluginNames;
using testing::putUserData;
using testing::replaceMaps;
using testing::userDataOf;

// Each case puts one plugin at "/m", writes its parameter and user data maps directly, calls
// refreshTexFrame for one parameter, and compares the scene's plugins and the changed maps with
// the expected texts. A frame is the plugin named by the owner and the parameter, such as
// "/m/diffuse"; when it serves as the gamma stage, a second plugin with the suffix "_tex_op" holds
// the combined colour. The later fixture refreshes a single material repeatedly and checks
// failures, reuse and mode changes. There, the value a first refresh captures into the user data
// feeds the refreshes after it.
struct ExpectedPlugin {
  std::string name;
  std::string className;
  // Values are compared as text, so spacing counts: a grey made from a number is
  // "Color(0.25,0.25,0.25)", while a stored colour keeps the spaces it was written with.
  TextMap params;  // a subset of the plugin's parameters
};

// The parameter and both input maps describe "/m" before the refresh; the remaining fields
// describe what must be there after it.
struct FrameCase {
  const char* title;
  std::string className;
  std::string param;
  TextMap params;
  TextMap userData;
  // Together with "/m" this is the complete list of plugins the scene may hold, so an unexpected
  // extra frame fails the case too. The order is free because the test sorts the names.
  std::vector<ExpectedPlugin> frames;
  // The whole text of the parameter after the refresh: the frame's name, an empty text, or the
  // untouched old value.
  std::string paramAfter;
  TextMap userDataAfter;  // a subset of the plugin's user data
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.title; }

// The user data of a complete colour frame of "diffuse".
TextMap diffuseFrame(TextMap extra = {}) {
  // These four keys are the pieces a colour frame needs; taking one away makes the refresh fail.
  TextMap userData{{"diffuse_color", "Color(0.5, 0.5, 0.5)"},
                   {"diffuse_tex", ""},
                   {"diffuse_tex_mult", "1"},
                   {"diffuse_tex_on", "1"}};
  // An extra replaces a default of the same key or adds a new one: "diffuse_tex_mult" = "0.7"
  // overrides the "1" above, while "linear_workflow" is simply added.
  for (auto& [key, value] : extra) userData[key] = value;
  return userData;
}

// The user data of a number frame of "opacity".
TextMap opacityFrame(const std::string& number, const std::string& texture, const std::string& on) {
  // A number frame keeps its value under the "_float" key where a colour frame has "_color"; the
  // other three keys follow the same pattern.
  return {{"opacity_float", number},
          {"opacity_tex", texture},
          {"opacity_tex_mult", "1"},
          {"opacity_tex_on", on}};
}

// What the parameter holds beforehand decides what is captured. A colour replaces the colour key,
// a number the number key, and another plugin's name the texture key; an empty text or the frame's
// own name captures nothing. For example, "Color(1, 0, 0)" on the parameter wins over the stored
// "Color(0.5, 0.5, 0.5)" and appears both in the frame and in "diffuse_color" afterwards.
const std::vector<FrameCase> frameCases = {
    {"linear workflow puts a gamma stage in front of a combine frame",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "AColor(0.5, 0.5, 0.5, 1)"}},
     diffuseFrame({{"linear_workflow", "1"}}),
     {{"/m/diffuse",
       "TexAColorOp",
       {{"color_a", "/m/diffuse_tex_op"},
        {"color_b", "AColor(1,1,1,1)"},
        {"mult_a", "1"},
        {"mult_b", "2.2"},
        {"mode", "5"}}},
      {"/m/diffuse_tex_op",
       "TexCombineColor",
       {{"color", "AColor(0.5, 0.5, 0.5, 1)"}, {"texture", ""}, {"texture_multiplier", "1"}}}},
     "/m/diffuse",
     {{"diffuse_color", "AColor(0.5, 0.5, 0.5, 1)"}}},
    {"a colour set on the parameter is captured into the frame",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "Color(1, 0, 0)"}},
     diffuseFrame(),
     {{"/m/diffuse",
       "TexCombineColor",
       {{"color", "Color(1, 0, 0)"}, {"texture", ""}, {"texture_multiplier", "1"}}}},
     "/m/diffuse",
     {{"diffuse_color", "Color(1, 0, 0)"}}},
    {"a texture set on the parameter becomes the frame's texture",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "/bitmap1"}},
     diffuseFrame({{"diffuse_tex_mult", "0.7"}}),
     {{"/m/diffuse",
       "TexCombineColor",
       {{"color", "Color(0.5, 0.5, 0.5)"},
        {"texture", "/bitmap1"},
        {"texture_multiplier", "0.7"}}}},
     "/m/diffuse",
     {{"diffuse_tex", "/bitmap1"}}},
    {"a combine frame with its texture switched off",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "/m/diffuse"}},
     diffuseFrame({{"diffuse_tex", "/bitmap1"}, {"diffuse_tex_on", "0"}}),
     {{"/m/diffuse",
       "TexCombineColor",
       {{"color", "Color(0.5, 0.5, 0.5)"}, {"texture", ""}, {"texture_multiplier", "0"}}}},
     "/m/diffuse",
     {{"diffuse_tex", "/bitmap1"}}},
    {"multiply mode with an active texture",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", ""}},
     diffuseFrame({{"texture_multiplier_mode", "0"},
                   {"diffuse_tex", "/bitmap1"},
                   {"diffuse_tex_mult", "2"}}),
     {{"/m/diffuse",
       "TexAColorOp",
       {{"mode", "0"},
        {"mult_b", "1"},
        {"color_b", "AColor(0,0,0,0)"},
        {"color_a", "/bitmap1"},
        {"mult_a", "2"}}}},
     "/m/diffuse",
     {}},
    {"multiply mode without a texture multiplies the colour by one",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", ""}},
     diffuseFrame({{"texture_multiplier_mode", "0"}, {"diffuse_tex_mult", "2"}}),
     {{"/m/diffuse", "TexAColorOp", {{"color_a", "Color(0.5, 0.5, 0.5)"}, {"mult_a", "1.0"}}}},
     "/m/diffuse",
     {}},
    {"an environment in multiply mode keeps the multiplier for its colour",
     "SettingsEnvironment",
     "bg_color",
     {{"bg_color", ""}},
     {{"texture_multiplier_mode", "0"},
      {"bg_color_color", "Color(0, 0, 1)"},
      {"bg_color_tex", "/sky"},
      {"bg_color_tex_mult", "3"},
      {"bg_color_tex_on", "0"}},
     {{"/m/bg_color",
       "TexAColorOp",
       {{"color_a", "Color(0, 0, 1)"}, {"mult_a", "3"}, {"mode", "0"}}}},
     "/m/bg_color",
     {}},
    {"a number frame becomes a grey colour",
     "BRDFTarnMtl",
     "opacity",
     {{"opacity", ""}},
     opacityFrame("0.25", "", "0"),
     {{"/m/opacity",
       "TexCombineColor",
       {{"color", "Color(0.25,0.25,0.25)"}, {"texture", ""}, {"texture_multiplier", "0"}}}},
     "/m/opacity",
     {}},
    {"an opaque material without an active texture leaves opacity empty",
     "BRDFTarnMtl",
     "opacity",
     {{"opacity", "/m/opacity"}},
     opacityFrame("1", "/t", "0"),
     {{"/m/opacity", "TexCombineColor", {{"color", "Color(1,1,1)"}}}},
     "",
     {}},
    {"an opaque material with an active texture points at its frame",
     "BRDFTarnMtl",
     "opacity",
     {{"opacity", ""}},
     opacityFrame("1", "/t", "1"),
     {{"/m/opacity", "TexCombineColor", {{"color", "Color(1,1,1)"}, {"texture", "/t"}}}},
     "/m/opacity",
     {}},
    {"a number set on the parameter is captured into the number key",
     "BRDFTarnMtl",
     "opacity",
     {{"opacity", "0.5"}},
     opacityFrame("1", "", "0"),
     {{"/m/opacity", "TexCombineColor", {{"color", "Color(0.5,0.5,0.5)"}}}},
     "/m/opacity",
     {{"opacity_float", "0.5"}}},
    {"a frame handler's parameter left alone when asked",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "Color(1, 0, 0)"}},
     diffuseFrame({{"dont_set_frame_handler_params", "1"}}),
     {{"/m/diffuse", "TexCombineColor", {{"color", "Color(0.5, 0.5, 0.5)"}}}},
     "Color(1, 0, 0)",
     {{"diffuse_color", "Color(0.5, 0.5, 0.5)"}}},
    {"the frame never takes itself as its texture",
     "BRDFTarnMtl",
     "diffuse",
     {{"diffuse", "/m/diffuse"}},
     diffuseFrame({{"diffuse_tex", "/m/diffuse"}}),
     {{"/m/diffuse", "TexCombineColor", {{"texture", ""}}}},
     "/m/diffuse",
     {{"diffuse_tex", ""}}},
    {"without the linear workflow a BRDF's colour gets no gamma stage",
     "BRDFDiffuse",
     "color",
     {{"color", ""}},
     {{"color_color", "Color(0.2, 0.2, 0.2)"},
      {"color_tex", ""},
      {"color_tex_mult", "1"},
      {"color_tex_on", "1"}},
     {{"/m/color", "TexCombineColor", {{"color", "Color(0.2, 0.2, 0.2)"}}}},
     "/m/color",
     {}},
    {"a BRDF's colour with the linear workflow read from its parameters",
     "BRDFDiffuse",
     "color",
     {{"color", ""}, {"linear_workflow", "1"}},
     {{"color_color", "Color(0.2, 0.2, 0.2)"},
      {"color_tex", ""},
      {"color_tex_mult", "1"},
      {"color_tex_on", "1"}},
     {{"/m/color", "TexAColorOp", {{"color_a", "/m/color_tex_op"}, {"mode", "5"}}},
      {"/m/color_tex_op", "TexCombineColor", {{"color", "Color(0.2, 0.2, 0.2)"}}}},
     "/m/color",
     {}},
};

// GoogleTest constructs a new fixture for each case, so every case starts with an empty scene and
// no frame of an earlier case can be reused.
class SceneTexFramesTest : public ::testing::TestWithParam<FrameCase> {
 protected:
  SceneRef scene{new Scene("frames")};
};

TEST_P(SceneTexFramesTest, BuildsTheFramePlugins) {
  const FrameCase& c = GetParam();
  // The generated test names carry just an index, so the title is attached to the failures to tell
  // which case broke.
  SCOPED_TRACE(c.title);
  Plugin* plugin = scene->newPlugin(c.className, "/m", "brdf", false);
  ASSERT_NE(plugin, nullptr);
  // Both maps are assigned whole, which drops anything newPlugin may have put there; the refresh
  // sees exactly the case's keys.
  replaceMaps(*plugin, c.params, c.userData);

  // True is expected even where the parameter ends up empty or is deliberately left alone, since
  // the frame itself is still built.
  EXPECT_TRUE(refreshTexFrame(*scene, "/m", c.param));

  std::vector<std::string> expectedNames{"/m"};
  for (const auto& frame : c.frames) expectedNames.push_back(frame.name);
  // pluginNames walks the scene in name order, so the expectation needs the same order: "/m",
  // "/m/diffuse", "/m/diffuse_tex_op".
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(pluginNames(*scene), expectedNames);

  for (const auto& frame : c.frames) {
    const Plugin* made = scene->getPlugin(frame.name);
    // Fatal on purpose: the lines below dereference the pointer.
    ASSERT_NE(made, nullptr) << frame.name;
    EXPECT_EQ(made->className(), frame.className) << frame.name;
    EXPECT_EQ(made->type(), "texture");
    for (const auto& [key, value] : frame.params) {
      // The copy needs a name of its own, because the iterator points into it and is compared with
      // its end; two separate calls of paramsOf would give iterators of two different maps.
      const TextMap madeParams = paramsOf(*made);
      const auto found = madeParams.find(key);
      ASSERT_NE(found, madeParams.end()) << frame.name << "::" << key;
      EXPECT_EQ(found->second, value) << frame.name << "::" << key;
    }
  }
  // at() throws when the key is gone, so a refresh that dropped the parameter cannot pass for one
  // that set it to an empty text, as the opaque material case expects.
  EXPECT_EQ(paramsOf(*plugin).at(c.param), c.paramAfter);
  for (const auto& [key, value] : c.userDataAfter)
    EXPECT_EQ(userDataOf(*plugin).at(key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneTexFramesTest, ::testing::ValuesIn(frameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the titles. The index follows the table's order, so a case
                           // inserted in the middle renames those after it.
                           return "Case" + std::to_string(info.index);
                         });

class SceneTexFramesRefreshTest : public ::testing::Test {
 protected:
  // Gives a material with complete pieces for "diffuse" and "opacity" and none for "reflect", so
  // that one refresh of everything meets both kinds of parameter.
  Plugin* material() {
    Plugin* plugin = scene->newPlugin("BRDFTarnMtl", "/m", "brdf", false);
    // The parameters differ from the stored pieces (white against grey, "0.5" against "1"), which
    // makes a capture visible in the user data.
    replaceMaps(*plugin,
                {{"diffuse", "Color(1, 1, 1)"}, {"opacity", "0.5"}, {"reflect", "Color(0, 0, 0)"}},
                diffuseFrame());
    // Added key by key, since another replaceMaps would discard the diffuse pieces.
    for (auto& [key, value] : opacityFrame("1", "", "0")) putUserData(*plugin, key, value);
    return plugin;
  }

  SceneRef scene{new Scene("frames")};
};

TEST_F(SceneTexFramesRefreshTest, IncompleteUserDataIsReportedAndChangesNothing) {
  Plugin* plugin = material();
  // Three of the four pieces remain, which counts as a broken frame and not as a plain value.
  eraseUserData(*plugin, "diffuse_tex_mult");
  testing::DebugOutputCapture output;
  EXPECT_FALSE(refreshTexFrame(*scene, "/m", "diffuse"));
  // The full text is compared, so a second report or any other output fails here.
  EXPECT_EQ(output.text(), "Failed to update tex frame /m::diffuse\r\n");
  EXPECT_EQ(pluginNames(*scene).size(), 1u);
  EXPECT_EQ(paramsOf(*plugin).at("diffuse"), "Color(1, 1, 1)");
  // The parameter's white was not captured, so a failed refresh must leave the user data alone as
  // well as the parameter.
  EXPECT_EQ(userDataOf(*plugin).at("diffuse_color"), "Color(0.5, 0.5, 0.5)");

  EXPECT_FALSE(refreshTexFrame(*scene, "/m", "translucency_color"))
      << "a parameter the plugin lacks";
  EXPECT_FALSE(refreshTexFrame(*scene, "/missing", "diffuse"));
}

TEST_F(SceneTexFramesRefreshTest, RefreshAllGoesOnPastAFrameThatFails) {
  Plugin* plugin = material();
  // One piece is enough to make "reflect" count as a frame, and an incomplete one.
  putUserData(*plugin, "reflect_color", "Color(0, 0, 0)");
  testing::DebugOutputCapture output;
  // The result stays true although one frame failed; the failure shows in the debug output alone.
  EXPECT_TRUE(refreshTexFrames(*scene, "/m"));
  EXPECT_EQ(output.count("Failed to update tex frame /m::reflect"), 1u)
      << "reflect has its colour but no texture, multiplier or switch";
  EXPECT_EQ(paramsOf(*plugin).at("diffuse"), "/m/diffuse");
  EXPECT_EQ(paramsOf(*plugin).at("opacity"), "/m/opacity");
  EXPECT_EQ(paramsOf(*plugin).at("reflect"), "Color(0, 0, 0)");
  // Captured from the parameter in place of the stored "1"; at 1 without a texture the parameter
  // would have ended up empty.
  EXPECT_EQ(userDataOf(*plugin).at("opacity_float"), "0.5");
  EXPECT_FALSE(refreshTexFrames(*scene, "/missing"));
}

// A plugin that keeps none of a frame's pieces holds a plain value there: it stays, unreported.
TEST_F(SceneTexFramesRefreshTest, AParameterWithoutFramePiecesIsAPlainValue) {
  Plugin* plugin = material();
  testing::DebugOutputCapture output;
  // False here means that there was nothing to build, and unlike an incomplete frame it is not
  // reported.
  EXPECT_FALSE(refreshTexFrame(*scene, "/m", "reflect"));
  EXPECT_TRUE(refreshTexFrames(*scene, "/m"));
  EXPECT_EQ(output.count("Failed to update tex frame"), 0u) << output.text();
  EXPECT_EQ(paramsOf(*plugin).at("reflect"), "Color(0, 0, 0)");
  EXPECT_FALSE(scene->hasPlugin("/m/reflect"));
  EXPECT_EQ(paramsOf(*plugin).at("diffuse"), "/m/diffuse") << "the other frames are refreshed";
}

TEST_F(SceneTexFramesRefreshTest, RefreshingAgainReusesTheFrames) {
  material();
  ASSERT_TRUE(refreshTexFrames(*scene, "/m"));
  const Plugin* frame = scene->getPlugin("/m/diffuse");
  const auto before = pluginNames(*scene).size();
  ASSERT_TRUE(refreshTexFrames(*scene, "/m"));
  // The same address shows that the record was updated in place, so pointers held to a frame
  // survive a refresh that keeps its class.
  EXPECT_EQ(scene->getPlugin("/m/diffuse"), frame);
  EXPECT_EQ(pluginNames(*scene).size(), before);
}

TEST_F(SceneTexFramesRefreshTest, SwitchingModesReplacesAFrameOfTheWrongClass) {
  Plugin* plugin = material();
  // Splits the frame in two: "/m/diffuse" becomes the gamma stage and the colour moves to
  // "/m/diffuse_tex_op".
  putUserData(*plugin, "linear_workflow", "1");
  ASSERT_TRUE(refreshTexFrame(*scene, "/m", "diffuse"));
  ASSERT_EQ(scene->getPlugin("/m/diffuse_tex_op")->className(), "TexCombineColor");

  putUserData(*plugin, "texture_multiplier_mode", "0");
  ASSERT_TRUE(refreshTexFrame(*scene, "/m", "diffuse"));
  // Looked up again because a class change replaces the plugin; a pointer taken before the refresh
  // must not be used.
  const Plugin* operation = scene->getPlugin("/m/diffuse_tex_op");
  EXPECT_EQ(operation->className(), "TexAColorOp");
  EXPECT_EQ(paramsOf(*operation).at("mode"), "0");
  // Only the operation behind the gamma stage changes its class; the stage keeps mode "5".
  EXPECT_EQ(paramsOf(*scene->getPlugin("/m/diffuse")).at("mode"), "5");

  // Without the gamma stage the frame takes the operation's role again; the old stage stays.
  putUserData(*plugin, "linear_workflow", "0");
  ASSERT_TRUE(refreshTexFrame(*scene, "/m", "diffuse"));
  EXPECT_EQ(paramsOf(*scene->getPlugin("/m/diffuse")).at("mode"), "0");
  // The first refresh stored the white in "diffuse_color" and pointed the parameter at the frame,
  // so later refreshes capture nothing and keep it.
  EXPECT_EQ(paramsOf(*scene->getPlugin("/m/diffuse")).at("color_a"), "Color(1, 1, 1)")
      << "captured at first";
  EXPECT_NE(scene->getPlugin("/m/diffuse_tex_op"), nullptr);
}

}  // namespace
}  // namespace TarnCef

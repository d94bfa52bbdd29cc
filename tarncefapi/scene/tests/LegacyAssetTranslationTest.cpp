// The older parameter layouts of tnmat/tnopt files, translated while a file is read. The program
// runs beside its own metadata (fixtures/legacy/TarnPlugins.json), whose classes still list the old
// keys, so that the file's old parameters reach the plugin and the translation can be seen.
#include "scene/Scene.h"

#include "AssetTestFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace TarnCef {
namespace {

using testing::assetXml;
using testing::parameterXml;
using testing::tnmatXml;

// A key listed with an empty text and a key listed with no text ask for different things: "" needs
// the lookup to succeed and give an empty value, while std::nullopt needs the lookup to fail.
struct Expected {
  const char* key;
  // True reads the key with getUserData, false with getParam. The two stores are separate, so one
  // row may list the same key for both, as the version 7 environment row does with bg_color.
  bool userData;
  std::optional<std::string> text;  // nothing: the key is absent
};

// One asset to read and what must be found in it afterwards. Keys that a row does not list are not
// checked, so a row names both the new key and the old one when a rename has to remove the old.
struct LegacyCase {
  const char* name;
  const char* className;
  // The version written into the asset, which decides the translation steps that apply. Limits are
  // covered from both sides: BRDFDiffuse at 7 is renamed, and the same parameter at 8 stays under
  // its old key while the new key keeps its default of 0.
  const char* version;
  std::string parameters;
  std::vector<Expected> expected;
};

// Gives the inner elements of a colour with its alpha, for parameters of type acolor. A plain
// color parameter has no alpha element, which is why the BRDFLight row spells out its three
// elements itself.
std::string colorXml(const char* r, const char* g, const char* b, const char* a) {
  return std::string("<r>") + r + "</r><g>" + g + "</g><b>" + b + "</b><a>" + a + "</a>";
}

// Serves both as the name of the plugin that is read and as the prefix of the frame paths in the
// expected texts, so the two cannot drift apart.
const char* const kEnvironment = "/SettingsEnvironment";

std::vector<LegacyCase> legacyCases() {
  // The path of the frame that belongs to gi_tex itself. A file whose gi_tex already names this
  // frame must not have the path moved into gi_tex_tex, or the frame would take itself as its
  // texture. The row therefore expects an empty gi_tex_tex, while bg_tex, which names /sky, is
  // moved as it stands.
  const std::string ownFrame = std::string(kEnvironment) + "/gi_tex";
  return {
      {"BRDFDiffuse up to 7 drops the use_ prefix",
       "BRDFDiffuse",
       "7",
       parameterXml("use_color_tex_alpha_as_transparency", "bool", "1"),
       {{"color_tex_alpha_as_transparency", false, "1"},
        {"use_color_tex_alpha_as_transparency", false, std::nullopt}}},
      {"BRDFDiffuse at 8 is left alone",
       "BRDFDiffuse",
       "8",
       parameterXml("use_color_tex_alpha_as_transparency", "bool", "1"),
       {{"color_tex_alpha_as_transparency", false, "0"},
        {"use_color_tex_alpha_as_transparency", false, "1"}}},
      {"BRDFLight below 7 moves its values to user data",
       "BRDFLight",
       "6",
       parameterXml("intensity", "float", "5") +
           parameterXml("color", "color", "<r>1</r><g>0</g><b>0</b>"),
       {{"colorMultiplier_float", true, "5"},
        {"color_color", true, "Color(1, 0, 0)"},
        {"transparency_color", true, "Color(0, 0, 0)"},
        {"intensity", false, std::nullopt},
        {"color", false, std::nullopt},
        {"transparency", false, std::nullopt}}},
      {"BRDFLight at 7 is left alone",
       "BRDFLight",
       "7",
       parameterXml("intensity", "float", "5"),
       {{"intensity", false, "5"}, {"colorMultiplier_float", true, "1"}}},
      {"CameraPhysical up to 2: on = 0 affects no settings",
       "CameraPhysical",
       "2",
       parameterXml("on", "bool", "0") + parameterXml("orthographic", "bool", "1"),
       // The upgrade of layouts up to 7, which follows, sets dont_affect_settings to 0 in any case.
       {{"dont_affect_settings", false, "0"},
        {"on", false, std::nullopt},
        {"orthographic", false, std::nullopt},
        {"orthographicWidth", false, std::nullopt}}},
      {"CameraPhysical up to 2: on = 1",
       "CameraPhysical",
       "1",
       parameterXml("on", "bool", "1"),
       {{"dont_affect_settings", false, "0"}, {"on", false, std::nullopt}}},
      {"CameraPhysical at 3 is left alone",
       "CameraPhysical",
       "3",
       parameterXml("on", "bool", "0"),
       {{"on", false, "0"}, {"dont_affect_settings", false, "0"}, {"orthographic", false, "0"}}},
      {"SettingsLightCache up to 3 renames retrace_on",
       "SettingsLightCache",
       "3",
       parameterXml("retrace_on", "bool", "1"),
       {{"retrace_enabled", false, "1"}, {"retrace_on", false, std::nullopt}}},
      {"SettingsLightCache at 4 is left alone",
       "SettingsLightCache",
       "4",
       parameterXml("retrace_on", "bool", "1"),
       {{"retrace_enabled", false, "0"}, {"retrace_on", false, "1"}}},
      {"SettingsOutput up to 1: a raw file takes the image file",
       "SettingsOutput",
       "1",
       parameterXml("img_rawFile", "bool", "1") +
           parameterXml("tnimg_file", "string", "C:/out/raw.exr", "isUserData=\"1\""),
       {{"img_file", false, "C:/out/raw.exr"}, {"tnimg_file", true, std::nullopt}}},
      {"SettingsOutput up to 1 without a raw file",
       "SettingsOutput",
       "0",
       parameterXml("img_file", "string", "C:/out/a.png") +
           parameterXml("tnimg_file", "string", "C:/out/raw.exr", "isUserData=\"1\""),
       {{"img_file", false, "C:\\out\\a.png"}, {"tnimg_file", true, std::nullopt}}},
      {"SettingsEnvironment up to 5 moves the pieces into the frames",
       "SettingsEnvironment",
       "5",
       parameterXml("bg_mult", "float", "2") + parameterXml("bg_tex", "texture", "/sky") +
           parameterXml("gi_tex", "texture", ownFrame) +
           parameterXml("bg_color", "acolor", colorXml("0", "0", "1", "1")),
       {{"bg_tex_tex_mult", true, "2"},
        {"bg_mult", false, std::nullopt},
        {"bg_tex_tex", true, "/sky"},
        {"gi_tex_tex", true, ""},
        {"bg_tex_color", true, "AColor(0, 0, 1, 1)"},
        {"bg_color", false, std::nullopt},
        {"bg_tex", false, std::string(kEnvironment) + "/bg_tex"},
        {"dont_set_frame_handler_params", true, "1"}}},
      {"SettingsEnvironment 6 and 7 with user-data colours",
       "SettingsEnvironment",
       "7",
       parameterXml("bg_color", "acolor", colorXml("1", "0", "0", "1"), "isUserData=\"1\"") +
           parameterXml("bg_tex_mult", "float", "3") +
           parameterXml("bg_tex_on", "bool", "0", "isUserData=\"1\"") +
           parameterXml("reflect_tex_on", "bool", "0", "isUserData=\"1\""),
       {{"bg_tex_tex_mult", true, "3"},
        {"gi_tex_tex_mult", true, "1"},
        {"bg_tex_color", true, "AColor(1, 0, 0, 1)"},
        {"bg_color", false, std::nullopt},
        {"bg_color", true, std::nullopt},
        {"bg_tex_tex_on", true, "0"},
        {"bg_tex_on", true, std::nullopt},
        {"reflect_tex_tex_on", true, "0"},
        {"reflect_tex_on", true, std::nullopt}}},
      {"SettingsEnvironment 6 and 7 otherwise: the common step only",
       "SettingsEnvironment",
       "6",
       parameterXml("bg_tex_tex", "texture", std::string(kEnvironment) + "/bg_tex",
                    "isUserData=\"1\"") +
           parameterXml("bg_tex_on", "bool", "0", "isUserData=\"1\""),
       {{"bg_tex_tex", true, ""}, {"bg_tex_on", true, "0"}, {"bg_tex_tex_on", true, "1"}}},
  };
}

// Reads each row's asset into a scene of its own and then looks up each expected key. The failure
// text carries the row's name and the key, since all rows share one test.
TEST(SceneLegacyAssetTranslation, RowsByClassAndVersion) {
  for (const auto& c : legacyCases()) {
    // The environment rows expect frame paths below kEnvironment, so their plugin has to carry
    // that name; the other classes do not depend on the name. One side of the comparison is made a
    // std::string because comparing two char pointers would compare addresses.
    const std::string url = c.className == std::string("SettingsEnvironment")
                                ? std::string(kEnvironment)
                                : std::string("/p");
    // A new scene for each row keeps the plugin of one row from clashing with the next, as most
    // rows use /p.
    SceneRef scene(new Scene("legacy"));
    std::string mainName;
    // A failed read ends the whole test here, so the rows after it are not run; a wrong value
    // below is only recorded and the loop goes on.
    ASSERT_TRUE(scene->loadXml(tnmatXml(assetXml(c.className, url, c.parameters, c.version)),
                               mainName, false))
        << c.name;
    for (const auto& e : c.expected) {
      std::string value;
      const bool found =
          e.userData ? scene->getUserData(url, e.key, value) : scene->getParam(url, e.key, value);
      // Folding the found flag and the text into one optional lets a single comparison cover both.
      // What a failed lookup leaves in value is ignored.
      EXPECT_EQ(found ? std::optional<std::string>(value) : std::nullopt, e.text)
          << c.name << ": " << e.key << (e.userData ? " (user data)" : "");
    }
  }
}

// The table above looks only at the settings plugin itself. This test follows its bg_tex to the
// frame plugin and checks that the moved pieces arrived there under the frame's own keys: bg_mult
// becomes texture_multiplier, bg_tex becomes texture and bg_color becomes color.
TEST(SceneLegacyAssetTranslation, TheRebuiltFrameCarriesTheMovedPieces) {
  SceneRef scene(new Scene("frames"));
  std::string mainName;
  ASSERT_TRUE(scene->loadXml(
      tnmatXml(assetXml("SettingsEnvironment", kEnvironment,
                        parameterXml("bg_mult", "float", "2") +
                            parameterXml("bg_tex", "texture", "/sky") +
                            parameterXml("bg_color", "acolor", colorXml("0", "0", "1", "1")),
                        "5")),
      mainName, false));
  const std::string frame = std::string(kEnvironment) + "/bg_tex";
  // The asset holds only the settings plugin, so the frame can exist only because the read built
  // it. The test stops here without it, as each lookup below needs it.
  ASSERT_NE(scene->getPlugin(frame), nullptr);
  // The first element is written as std::pair because the type of the list is deduced from it; the
  // inner braces of the other two have no type of their own.
  for (const auto& [key, text] : {std::pair("color", "AColor(0, 0, 1, 1)"),
                                  {"texture", "/sky"},
                                  {"texture_multiplier", "2"}}) {
    std::string value;
    EXPECT_TRUE(scene->getParam(frame, key, value)) << key;
    EXPECT_EQ(value, text) << key;
  }
}

}  // namespace
}  // namespace TarnCef

// Reading tnmat and tnopt texts and files: the hand-written material against its golden dump, the
// same material in other layouts, the value forms, file values, renames and versions, failed loads
// that must leave the target alone, legacy files through the converter, and tnopt loads.
#include "scene/AssetXmlReader.h"

#include "scene/FileHelpers.h"
#include "scene/Scene.h"
#include "scene/TNmatConverter.h"

#include "AssetTestFiles.h"
#include "DebugOutputCapture.h"
#include "RecordingHostEvents.h"
#include "SceneTestHelpers.h"

#include "matconvert/LegacyMaterialFormat.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace TarnCef {
namespace {

using testing::assetXml;
using testing::parameterXml;
using testing::pluginNames;
using testing::readBytes;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;
using testing::tnmatXml;
using testing::writeBytes;
using testing::xmlFixturePath;

// The whole scene as one JSON text. The tests compare it as a string, so the order of plugins and
// keys and the spelling of numbers count as much as the values do.
std::string dumpOf(Scene& scene) {
  std::string json;
  scene.getPluginsJson(json);
  return json;
}

// Read afresh at each call. A fixture that cannot be opened reads as an empty text, so it shows up
// as a failed comparison with the dump and not as an error of its own.
std::string goldenWoodDump() { return readBytes(xmlFixturePath("wood.json")); }

// Members are built in this order and destroyed in reverse: the event recorder stands before the
// scene is made and is still there when the scene is released. The recorder is not tied to this
// scene; it also sees the events of other scenes a test makes.
class SceneAssetXmlReaderTest : public ::testing::Test {
 protected:
  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("reader")};
  plat::testing::ScopedTempFolder folder{"scene-reader"};
};

// The full path from a file to a scene: the main plugin's name, the content, the host's events and
// the search folder. The last argument of the load asks for events; loads that pass false in these
// tests leave the record empty.
TEST_F(SceneAssetXmlReaderTest, HandWrittenMaterialLoadsToTheGoldenDump) {
  std::string mainName;
  ASSERT_TRUE(scene->loadXmlFile(xmlFixturePath("wood.tnmat"), mainName, true));
  EXPECT_EQ(mainName, "/Wood");
  EXPECT_EQ(dumpOf(*scene), goldenWoodDump());
  // The fixture also holds plugins below the main one, such as /Wood/Bitmap. They get no event of
  // their own, so exactly one entry is expected.
  EXPECT_EQ(events.sink.events(), (std::vector<RecordedEvent>{{"pluginUpdated", {"/Wood"}, false}}))
      << "one event per top-level plugin merged";
  // The search paths are read with the scene's lock held, and the lock object is passed as the
  // proof of it. The set is compared whole: the folder appears once, without a slash at its end,
  // and nothing else was added.
  CriticalSectionLock held(scene->criticalSection());
  EXPECT_EQ(scene->searchPaths(held), (std::set<std::string>{SCENE_FIXTURES_DIR "/xml"}))
      << "the scene searches the file's folder";
}

// Each variant is made by editing the fixture's text, so a change to the fixture's own layout can
// break the edits below before any reading is tested.
TEST_F(SceneAssetXmlReaderTest, OtherLayoutsOfTheSameTextReadAlike) {
  const std::string text = readBytes(xmlFixturePath("wood.tnmat"));
  std::string crlf;
  // Every LF becomes CR LF and all other bytes are copied. This counts on the fixture having plain
  // LF ends; one that already had CR LF would get a second CR.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The dash makes xmllint read its standard input. The tool has to be installed: without a clean
  // exit the test fails here and does not skip the case.
  const auto formatted = plat::testing::runHostTool({"xmllint", "--format", "-"}, text);
  ASSERT_EQ(formatted.exitCode, 0) << formatted.err;
  std::string split = text;
  // This must match the fixture to the byte, its four leading blanks included. The check below
  // stops the test if it does not, because inserting at npos would throw.
  const std::string cut = "    <Asset renderer=\"tarn\" url=\"/Wood/Bitmap\"";
  ASSERT_NE(split.find(cut), std::string::npos);
  // The inserted pair closes the first group just before the bitmap's asset and opens a second
  // one, which the fixture's own closing tag then ends. The result stays well formed.
  split.insert(split.find(cut), "</Assets><!-- a second group --><Assets>");
  std::string bare = text;
  // 8 and 9 are the lengths of the opening and the closing tag. Only the first of each is removed,
  // so the fixture must hold a single group, and a missing tag would make erase throw.
  bare.erase(bare.find("<Assets>"), 8);
  bare.erase(bare.find("</Assets>"), 9);

  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"CR LF line ends", crlf},
               {"re-indented by xmllint --format", formatted.out},
               {"split over two Assets groups", split},
               {"assets directly under the root", bare},
               {"a byte order mark first", "\xEF\xBB\xBF" + text}};
  for (const auto& c : cases) {
    // A new scene for each layout: in a scene that already held the material the names would clash
    // and the main plugin would come back as "/Wood#1".
    SceneRef fresh(new Scene("layout"));
    std::string mainName;
    EXPECT_TRUE(fresh->loadXml(c.text, mainName, false)) << c.name;
    EXPECT_EQ(mainName, "/Wood") << c.name;
    EXPECT_EQ(dumpOf(*fresh), goldenWoodDump()) << c.name;
  }
}

// Each case loads one asset with one parameter and compares the stored text exactly. An incomplete
// value is dropped whole, not filled in: a vector with x and y alone leaves Vector(0, 0, 0), and a
// matrix of two vectors leaves the identity. The load itself still succeeds.
TEST_F(SceneAssetXmlReaderTest, ValueFormsByType) {
  // The text of the default matrix and also of a computed identity, so one constant serves both.
  // Blanks matter in the cases: a transform of four vectors has no blank between matrix and
  // offset, one built from components has one.
  const std::string identity = "Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))";
  const std::string unitVectors =
      "<vector><x>1</x><y>0</y><z>0</z></vector><vector><x>0</x><y>1</y><z>0</z></vector>"
      "<vector><x>0</x><y>0</y><z>1</z></vector>";
  // All the parts of a component matrix except x_mirror, which each case adds itself. With scale 1
  // and no rotation, x_mirror 1 turns the first vector into (-1, 0, 0). Offsets count only for a
  // transform, and only when all three are given: with x and y alone the result is the bare
  // matrix.
  const std::string components =
      "<x_rotation>0</x_rotation><y_rotation>0</y_rotation><z_rotation>0</z_rotation>"
      "<x_scale>1</x_scale><y_scale>1</y_scale><z_scale>1</z_scale>"
      "<y_mirror>0</y_mirror><z_mirror>0</z_mirror>";
  // The key is looked up among the user data or among the parameters, as userData says. An empty
  // stored text is not the same as nothing: the first means the key is there with an empty value,
  // the second that the lookup itself fails.
  const struct {
    const char* name;
    const char* className;
    std::string parameter;  // the parameter element
    const char* key;
    bool userData;
    std::optional<std::string> stored;  // nothing: the key is absent
  } cases[] = {
      {"vector texts as written", "UVWGenChannel",
       parameterXml("wrap_offset", "vector", "<x>1.50</x><y>2</y><z>-3e2</z>"), "wrap_offset",
       false, "Vector(1.50, 2, -3e2)"},
      {"vector without z keeps the default", "UVWGenChannel",
       parameterXml("wrap_offset", "vector", "<x>1</x><y>2</y>"), "wrap_offset", false,
       "Vector(0, 0, 0)"},
      {"colour with alpha", "TexCombineColor",
       parameterXml("color", "acolor", "<r>0.25</r><g>0.5</g><b>1</b><a>0.5</a>"), "color", false,
       "AColor(0.25, 0.5, 1, 0.5)"},
      {"colour, blanks kept", "Mtl2Sided",
       parameterXml("translucency", "color", "<r> 1</r><g>0</g><b>0 </b>"), "translucency", false,
       "Color( 1, 0, 0 )"},
      {"colour without b keeps the default", "Mtl2Sided",
       parameterXml("translucency", "color", "<r>1</r><g>0</g>"), "translucency", false,
       "Color(0.5, 0.5, 0.5)"},
      {"texture name sanitised", "BRDFTarnMtl", parameterXml("bump_map", "texture", "/a:b"),
       "bump_map", false, "/a_b"},
      {"texture in the colour form", "BRDFTarnMtl",
       parameterXml("bump_map", "texture", "<r>0.5</r><g>0.5</g><b>0.5</b>"), "bump_map", false,
       "Color(0.5, 0.5, 0.5)"},
      {"string kept as it is", "BRDFTarnMtl", parameterXml("label", "string", "a:b &amp; c"),
       "label", false, "a:b & c"},
      {"float texture number as written", "TexMix",
       parameterXml("mix_amount", "float texture", "0.250"), "mix_amount", false, "0.250"},
      {"float texture name", "TexMix", parameterXml("mix_amount", "float texture", "/t:1"),
       "mix_amount", false, "/t_1"},
      {"acolor texture colour", "TexMix",
       parameterXml("color1", "acolor texture", "<r>1</r><g>0</g><b>0</b><a>0.5</a>"), "color1",
       false, "AColor(1, 0, 0, 0.5)"},
      {"list of plugins", "BRDFLayered",
       parameterXml("brdfs", "list", "<list><entry>/A</entry><entry>/B:c</entry></list>",
                    "listType=\"plugin\""),
       "brdfs", false, "List(/A,/B_c)"},
      {"empty list", "BRDFLayered", parameterXml("brdfs", "list", "<list/>", "listType=\"plugin\""),
       "brdfs", false, "List()"},
      {"list of strings keeps colons", "SettingsTFBChannels",
       parameterXml("channels", "list", "<list><entry>a:b</entry><entry>c</entry></list>",
                    "listType=\"string\""),
       "channels", false, "List(a:b,c)"},
      {"matrix of three vectors", "UVWGenChannel",
       parameterXml("tex_matrix", "matrix", unitVectors), "tex_matrix", false, identity},
      {"transform of four vectors", "UVWGenChannel",
       parameterXml("uvw_transform", "transform",
                    unitVectors + "<vector><x>5</x><y>6</y><z>7</z></vector>"),
       "uvw_transform", false, "Transform(" + identity + ",Vector(5, 6, 7))"},
      {"matrix of two vectors keeps the default", "UVWGenChannel",
       parameterXml("tex_matrix", "matrix",
                    "<vector><x>2</x><y>0</y><z>0</z></vector><vector><x>0</x><y>2</y><z>0</z>"
                    "</vector>"),
       "tex_matrix", false, identity},
      {"component matrix, identity", "UVWGenEnvironment",
       parameterXml("uvw_matrix", "componentMatrix", components + "<x_mirror>0</x_mirror>"),
       "uvw_matrix", false, identity},
      {"component matrix, x mirrored", "UVWGenEnvironment",
       parameterXml("uvw_matrix", "componentMatrix",
                    components + "<x_mirror>1</x_mirror><x_offset>1</x_offset>"),
       "uvw_matrix", false, "Matrix(Vector(-1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))"},
      {"component transform with its offset", "UVWGenEnvironment",
       parameterXml("uvw_transform", "componentTransform",
                    components + "<x_mirror>0</x_mirror><x_offset>1</x_offset>"
                                 "<y_offset>2</y_offset><z_offset>-3</z_offset>"),
       "uvw_transform", false, "Transform(" + identity + ", Vector(1, 2, -3))"},
      {"component transform with two offsets is a matrix", "UVWGenEnvironment",
       parameterXml("uvw_transform", "componentTransform",
                    components + "<x_mirror>0</x_mirror><x_offset>1</x_offset>"
                                 "<y_offset>2</y_offset>"),
       "uvw_transform", false, identity},
      {"component matrix in the writer's vector form", "UVWGenEnvironment",
       parameterXml("uvw_matrix", "componentMatrix",
                    "<vector><x>2</x><y>0</y><z>0</z></vector>"
                    "<vector><x>0</x><y>2</y><z>0</z></vector>"
                    "<vector><x>0</x><y>0</y><z>-2</z></vector>"),
       "uvw_matrix", false, "Matrix(Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, -2))"},
      {"component matrix with a rotation that is no number", "UVWGenEnvironment",
       parameterXml("uvw_matrix", "componentMatrix",
                    "<x_rotation>a</x_rotation><y_rotation>0</y_rotation><z_rotation>0</z_rotation>"
                    "<x_scale>2</x_scale><y_scale>1</y_scale><z_scale>1</z_scale>"
                    "<x_mirror>0</x_mirror><y_mirror>0</y_mirror><z_mirror>0</z_mirror>"),
       "uvw_matrix", false, identity},
      {"attributes given twice: the first of each counts", "BRDFTarnMtl",
       "<parameter type=\"string\" name=\"label\" listType=\"none\" type=\"float\" "
       "name=\"other\" listType=\"string\"><value>x</value></parameter>",
       "label", false, "x"},
      {"parameter without a type", "BRDFTarnMtl",
       "<parameter name=\"label\"><value>x</value></parameter>", "label", false, ""},
      {"parameter without a value", "BRDFTarnMtl",
       "<parameter name=\"label\" type=\"string\"><other>x</other></parameter>", "label", false,
       ""},
      {"parameter the class does not list", "BRDFTarnMtl", parameterXml("nonsense", "string", "x"),
       "nonsense", false, std::nullopt},
      {"user data the class does not list", "BRDFTarnMtl",
       parameterXml("nonsense", "string", "x", "isUserData=\"0\""), "nonsense", true, "x"},
      {"the metadata decides what is user data", "MtlSingleBRDF",
       parameterXml("thumbnail", "string", "t"), "thumbnail", true, "t"},
      // A value is its element's first text; comments and CDATA sections around it add nothing.
      {"text after a comment", "BRDFTarnMtl", parameterXml("label", "string", "<!-- c -->a b"),
       "label", false, "a b"},
      {"first text of several", "BRDFTarnMtl",
       parameterXml("label", "string", "a<![CDATA[b]]>c<!-- d -->e"), "label", false, "a"},
      {"CDATA section alone", "BRDFTarnMtl", parameterXml("label", "string", "<![CDATA[b]]>"),
       "label", false, ""},
      {"vector parts beside CDATA sections", "UVWGenChannel",
       parameterXml("wrap_offset", "vector",
                    "<x><![CDATA[9]]>1</x><y>2<![CDATA[9]]></y><z><!--9-->3</z>"),
       "wrap_offset", false, "Vector(1, 2, 3)"},
  };
  for (const auto& c : cases) {
    // Every case names its plugin /p, so each needs a scene of its own; otherwise the second would
    // be renamed and the lookup would read the first one's value.
    SceneRef fresh(new Scene("values"));
    std::string mainName;
    // Must hold for the malformed values too: a value that cannot be used costs the parameter, not
    // the asset. The first case that fails to load ends the test, as there would be no plugin to
    // ask.
    ASSERT_TRUE(fresh->loadXml(tnmatXml(assetXml(c.className, "/p", c.parameter)), mainName, false))
        << c.name;
    std::string value;
    const bool found =
        c.userData ? fresh->getUserData("/p", c.key, value) : fresh->getParam("/p", c.key, value);
    // A failed lookup is turned into nullopt before comparing, so whatever the call left in the
    // string plays no part.
    EXPECT_EQ(found ? std::optional<std::string>(value) : std::nullopt, c.stored) << c.name;
  }
}

// One file name is a parameter, the other is marked as user data; both must be resolved. The files
// they name are never made, so the paths have to come from the text and the folder alone.
TEST_F(SceneAssetXmlReaderTest, FileValuesBecomeFullPathsFromTheFilesFolder) {
  const std::string text = tnmatXml(
      assetXml("TexBitmap", "/bitmap",
               parameterXml("file", "string", "maps/oak.png") +
                   parameterXml("source_path", "string", "../shared/./x.png", "isUserData=\"1\"")));
  // The material lies one folder down so that "../shared" leads to a place inside the temporary
  // folder. The folder must be made first, since writing a file does not create it.
  ASSERT_TRUE(std::filesystem::create_directory(folder.file("sub")));
  writeBytes(folder.file("sub/m.tnmat"), text);
  const std::string before = currentDirectory();

  std::string mainName;
  ASSERT_TRUE(scene->loadXmlFile(folder.file("sub/m.tnmat"), mainName, false));
  // Full Windows paths that name the files beside the file read.
  const std::string file = testing::paramOf(*scene, "/bitmap", "file");
  std::string source;
  EXPECT_TRUE(scene->getUserData("/bitmap", "source_path", source));
  // Worked through for the second value: "../shared/./x.png" seen from sub goes up to the
  // temporary folder, and the single dot falls away, which leaves shared/x.png. The first element
  // spells out the pair type so that the second can be written in braces.
  for (const auto& [value, expected] :
       {std::pair(file, folder.file("sub/maps/oak.png")), {source, folder.file("shared/x.png")}}) {
    // The stored value must have backslashes throughout, even where the material was written with
    // slashes; it is turned back into a host path only for the comparison.
    EXPECT_EQ(value.find('/'), std::string::npos) << value;
    EXPECT_EQ(plat::toHostPath(value), expected) << value;
  }
  EXPECT_EQ(currentDirectory(), before) << "the current folder is never changed";
}

TEST_F(SceneAssetXmlReaderTest, NamesClassesAndVersionsOfAssets) {
  const std::string invert = parameterXml("invert", "bool", "1");
  std::string mainName;
  // One load with several odd assets at once: two of the same name, a class under its older name
  // with a url of its own, a Fresnel texture with and without inversion, and an asset without a
  // version.
  ASSERT_TRUE(scene->loadXml(
      tnmatXml(assetXml("BRDFDiffuse", "/first", parameterXml("roughness", "float", "0.5")) +
               assetXml("BRDFDiffuse", "/first", parameterXml("roughness", "float", "0.9")) +
               assetXml("SettingsRenderChannels", "/whatever", "") +
               assetXml("TexFresnel", "/inverted", invert) + assetXml("TexFresnel", "/plain", "") +
               assetXml("BRDFDiffuse", "/noversion", "", "")),
      mainName, false));
  EXPECT_EQ(testing::paramOf(*scene, "/first", "roughness"), "0.5") << "the first asset wins";
  // The older class name is stored as the current one, and the plugin is called after that class,
  // so the url "/whatever" is not used as a name.
  EXPECT_EQ(scene->getPlugin("/SettingsTFBChannels")->className(), "SettingsTFBChannels");
  EXPECT_FALSE(scene->hasPlugin("/whatever"));
  // An inverted Fresnel texture is read as the older class, which the upgrade then converts into
  // a TexFresnel fed by texture frames (its old parameters gone).
  EXPECT_EQ(scene->getPlugin("/inverted")->className(), "TexFresnel");
  std::string value;
  // The conversion consumes the parameter: it is no longer found on the plugin, and what it stood
  // for shows in the user data read next.
  EXPECT_FALSE(scene->getParam("/inverted", "invert", value));
  EXPECT_TRUE(scene->getUserData("/inverted", "white_color_tex_on", value));
  EXPECT_EQ(value, "1");
  EXPECT_EQ(scene->getPlugin("/plain")->className(), "TexFresnel");
  EXPECT_TRUE(scene->hasPlugin("/noversion")) << "no version reads as 0";

  // Capturing starts only now, so that the output holds nothing of the first load and can be
  // compared whole.
  testing::DebugOutputCapture output;
  SceneRef other(new Scene("newer"));
  // Emptied because a refused version puts its message where the main plugin's name would go.
  // Without this, a text left from the load above could be mistaken for it.
  mainName.clear();
  // 8 is the highest version accepted, so 9 is the first one refused. The message goes to the
  // caller without a line end and to the debug output with CR LF.
  EXPECT_FALSE(other->loadXml(tnmatXml(assetXml("BRDFDiffuse", "/new", "", "9")), mainName, false));
  const std::string expected = "Invalid JSON version \"9\" -- expected to be no higher than 8";
  EXPECT_EQ(mainName, expected);
  EXPECT_EQ(output.text(), expected + "\r\n");
  EXPECT_TRUE(pluginNames(*other).empty());
}

TEST_F(SceneAssetXmlReaderTest, LoadsInCreateAndUpdateMode) {
  // /m refers to /d, which makes /d a dependency and leaves /m as the main plugin although it
  // comes second in the text.
  const std::string text =
      tnmatXml(assetXml("BRDFDiffuse", "/d", parameterXml("roughness", "float", "0.5")) +
               assetXml("MtlSingleBRDF", "/m", parameterXml("brdf", "plugin", "/d")));
  std::string mainName;
  ASSERT_TRUE(scene->loadXml(text, mainName, false));
  EXPECT_EQ(mainName, "/m") << "the plugin nothing else depends on";
  // The same text again in create mode: both names are taken, so both plugins get "#1". The
  // reference has to move along, so /m#1 must point to /d#1 and not to the /d of the first load.
  ASSERT_TRUE(scene->loadXml(text, mainName, false));
  EXPECT_EQ(mainName, "/m#1");
  EXPECT_EQ(testing::paramOf(*scene, "/m#1", "brdf"), "/d#1");

  // Kept to compare addresses after the update: other code may hold this pointer, so an update has
  // to change the plugin in place and not replace it.
  const Plugin* record = scene->getPlugin("/d");
  ASSERT_TRUE(scene->updateXml(
      tnmatXml(assetXml("BRDFDiffuse", "/d", parameterXml("roughness", "float", "0.9"))), mainName,
      true));
  EXPECT_EQ(scene->getPlugin("/d"), record) << "an update keeps the record";
  EXPECT_EQ(testing::paramOf(*scene, "/d", "roughness"), "0.9");
  // The two create loads passed false and sent nothing, so the update's event is the only one on
  // record.
  EXPECT_EQ(events.sink.eventsNamed("pluginUpdated"),
            (std::vector<RecordedEvent>{{"pluginUpdated", {"/d"}, false}}));
}

TEST_F(SceneAssetXmlReaderTest, AFailedLoadLeavesTheTargetAsItWas) {
  const std::string good = readBytes(xmlFixturePath("wood.tnmat"));
  std::string deep;
  std::string closers;
  // One level more than the limit, and the root element comes on top of that, so the texts built
  // from this are surely too deep.
  for (int i = 0; i < kMaxAssetXmlDepth + 1; ++i) {
    deep += "<a>";
    closers += "</a>";
  }
  // parseError tells two kinds of failure apart. Text that is not well formed or is nested too
  // deep is reported as an XML error; text that parses but gives no usable asset fails without
  // that report. The closing tags inside the document type are there to mislead a depth count that
  // would subtract them: the elements after them are still too deep.
  const struct {
    const char* name;
    std::string text;
    bool parseError;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), true},
      {"not XML", "Asset url=/x", true},
      {"no element", "<?xml version=\"1.0\"?><!-- nothing -->", false},
      {"no asset", "<tnmat><Other/></tnmat>", false},
      {"asset without url",
       "<tnmat><Asset><plugin><tarnplugin name=\"BRDFDiffuse\"/></plugin></Asset></tnmat>", false},
      {"plugin without class", "<tnmat><Asset url=\"/x\"><tarnplugin/></Asset></tnmat>", false},
      {"unknown class", tnmatXml(assetXml("NoSuchClass", "/x", "")), false},
      {"a bad asset after a good one",
       tnmatXml(assetXml("BRDFDiffuse", "/ok", "") + assetXml("NoSuchClass", "/x", "")), false},
      {"nested too deep", "<tnmat>" + deep, true},
      {"nested too deep behind closing tags in a document type",
       "<!DOCTYPE tnmat [" + closers + "]><tnmat>" + deep + closers + "</tnmat>", true},
  };
  std::string mainName;
  // All cases run against this one scene. The plugin must survive each of them, and anything a
  // failed load left behind, such as /ok from the good asset before the bad one, would show in the
  // list of names.
  ASSERT_TRUE(scene->newPlugin("BRDFDiffuse", "/kept", "brdf", false));
  for (const auto& c : cases) {
    // Made anew for each case, so the check of how the output begins sees the messages of this
    // load alone.
    testing::DebugOutputCapture output;
    EXPECT_FALSE(scene->loadXml(c.text, mainName, true)) << c.name;
    EXPECT_EQ(pluginNames(*scene), std::vector<std::string>{"/kept"}) << c.name;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the report.
    EXPECT_EQ(output.text().rfind("Failed parsing xml with error:\r\n", 0) == 0, c.parseError)
        << c.name << ": " << output.text();
  }
  // The failed loads all asked for events, so an empty record shows that none of them got as far
  // as telling the host.
  EXPECT_TRUE(events.sink.events().empty());
  ASSERT_TRUE(scene->loadXml(good, mainName, false)) << "the lock was left";
  EXPECT_EQ(mainName, "/Wood");
}

// The order of steps carries the test: the same legacy file is tried before the converter is
// loaded, while it is there and after it is unloaded. The converter serves the whole process, not
// one scene, so it is unloaded again before the end.
TEST_F(SceneAssetXmlReaderTest, LegacyFilesGoThroughTheConverter) {
  const std::string xml = readBytes(xmlFixturePath("wood.tnmat"));
  writeBytes(folder.file("legacy.tnmat"), matconvert::packLegacyMaterial(xml));
  // Loaded while there is no converter yet, so its success proves that blanks before the first tag
  // do not make a file count as legacy.
  writeBytes(folder.file("blank-first.tnmat"), " \r\n\t" + xml);
  std::string mainName;
  EXPECT_TRUE(scene->loadXmlFile(folder.file("blank-first.tnmat"), mainName, false))
      << "blanks before the markup: read as XML";
  // Without this the later load of the same material would find its names taken and give "/Wood#1"
  // instead of "/Wood".
  scene->clear();

  EXPECT_FALSE(scene->loadXmlFile(folder.file("legacy.tnmat"), mainName, false))
      << "no converter loaded";
  loadTNmatConverter();
  ASSERT_TRUE(scene->loadXmlFile(folder.file("legacy.tnmat"), mainName, false));
  EXPECT_EQ(mainName, "/Wood");
  EXPECT_EQ(dumpOf(*scene), goldenWoodDump());
  // Tried while the converter is loaded, so the refusal comes from the empty content and not from
  // a missing converter.
  writeBytes(folder.file("empty.tnmat"), "");
  EXPECT_FALSE(scene->loadXmlFile(folder.file("empty.tnmat"), mainName, false))
      << "an empty file is no legacy material either";
  unloadTNmatConverter();
  scene->clear();
  EXPECT_FALSE(scene->loadXmlFile(folder.file("legacy.tnmat"), mainName, false))
      << "the converter is gone";
  EXPECT_FALSE(scene->loadXmlFile(folder.file("missing.tnmat"), mainName, false));
}

// Bytes the converter announces a size for but then cannot turn into that much text: its second
// answer is a failure, and the half-filled text must not be read as the material.
TEST_F(SceneAssetXmlReaderTest, LegacyBytesTheConverterFailsOnAreNotLoaded) {
  const std::string xml = readBytes(xmlFixturePath("wood.tnmat"));
  const std::string packed = matconvert::packLegacyMaterial(xml);
  // Overwrites the announced length, a 32-bit number stored low byte first in bytes 4 to 7, and
  // leaves the rest as packed. A length of 0x00012345 is written as 45 23 01 00.
  auto announcing = [&packed](uint32_t length) {
    std::string bytes = packed;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return bytes;
  };
  // The damage goes both ways: the announced length is 64 bytes too long or half of the true one
  // with the data intact, or the length is right and the last 16 bytes of data are gone.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a longer text announced than the data holds", announcing(xml.size() + 64)},
      {"a shorter text announced than the data holds", announcing(xml.size() / 2)},
      {"the compressed data cut short", packed.substr(0, packed.size() - 16)},
  };
  loadTNmatConverter();
  for (const auto& c : cases) {
    writeBytes(folder.file("damaged.tnmat"), c.bytes);
    // Starts each case with an empty scene, so the check for no plugins covers this load alone.
    scene->clear();
    std::string mainName;
    EXPECT_FALSE(scene->loadXmlFile(folder.file("damaged.tnmat"), mainName, false)) << c.name;
    EXPECT_TRUE(pluginNames(*scene).empty()) << c.name;
  }
  // The counterpart with undamaged bytes and the same converter: it loads, so the refusals above
  // are due to the damage and not to the setup.
  writeBytes(folder.file("whole.tnmat"), packed);
  std::string mainName;
  EXPECT_TRUE(scene->loadXmlFile(folder.file("whole.tnmat"), mainName, false));
  unloadTNmatConverter();
}

// Render settings as a tnopt file names them.
std::string settingsXml(const std::string& subdivs) {
  // The assets stand directly under the root, without a group around them. The value of subdivs is
  // the caller's, so a test can tell from it which file's settings the scene now holds.
  return "<tnopt>" +
         assetXml("SettingsDMCGI", "/SettingsDMCGI", parameterXml("subdivs", "integer", subdivs)) +
         assetXml("SettingsImageFilter", "/SettingsImageFilter", "") + "</tnopt>";
}

TEST_F(SceneAssetXmlReaderTest, TnoptReplacesTheSettingsOnlyWhenItReads) {
  std::string mainName;
  ASSERT_TRUE(scene->loadXml(settingsXml("8") + "", mainName, false));
  // A settings plugin that the file does not name. It shows that loading replaces the settings as
  // a whole: this one has to go as well, while /material, which is no setting, stays.
  ASSERT_TRUE(scene->newPlugin("SettingsGI", "/OldGI", "settings", false));
  ASSERT_TRUE(scene->newPlugin("BRDFDiffuse", "/material", "brdf", false));
  const std::string good = settingsXml("16");
  // The closing root tag is 8 characters long, so cutting 10 also takes the last two of the
  // "</Asset>" before it. The text then ends in "</Asse" and cannot parse, though both settings
  // stand in it almost whole.
  writeBytes(folder.file("bad.tnopt"), good.substr(0, good.size() - 10));
  writeBytes(folder.file("good.tnopt"), good);

  // The old settings may be deleted only after the file has been read; deleting first would leave
  // the scene without any after this failure. The names are in byte order, capitals before small
  // letters.
  EXPECT_FALSE(scene->loadTNopt(folder.file("bad.tnopt"), true));
  EXPECT_EQ(pluginNames(*scene), (std::vector<std::string>{"/OldGI", "/SettingsDMCGI",
                                                           "/SettingsImageFilter", "/material"}))
      << "a file that does not parse keeps the settings";
  EXPECT_TRUE(events.sink.events().empty());

  ASSERT_TRUE(scene->loadTNopt(folder.file("good.tnopt"), true));
  EXPECT_EQ(pluginNames(*scene),
            (std::vector<std::string>{"/SettingsDMCGI", "/SettingsImageFilter", "/material"}));
  EXPECT_EQ(testing::paramOf(*scene, "/SettingsDMCGI", "subdivs"), "16");
  // The purges come before the updates. There is one purge event for each plugin type, with the
  // type first and then all the names deleted, so /OldGI and /SettingsDMCGI share one and the
  // image filter has its own.
  EXPECT_EQ(
      events.sink.events(),
      (std::vector<RecordedEvent>{{"assetsPurged", {"settings", "/OldGI", "/SettingsDMCGI"}, false},
                                  {"assetsPurged", {"image_filter", "/SettingsImageFilter"}, false},
                                  {"pluginUpdated", {"/SettingsDMCGI"}, false},
                                  {"pluginUpdated", {"/SettingsImageFilter"}, false}}));

  // A scene that holds nothing but the settings takes the file's plugins as read.
  ASSERT_TRUE(scene->deletePlugin("/material", false, false, false));
  // Used only to compare addresses. The load below deletes the plugin it points to, so it must not
  // be followed afterwards.
  const Plugin* before = scene->getPlugin("/SettingsDMCGI");
  events.sink.clear();
  writeBytes(folder.file("again.tnopt"), settingsXml("24"));
  ASSERT_TRUE(scene->loadTNopt(folder.file("again.tnopt"), true));
  EXPECT_EQ(pluginNames(*scene),
            (std::vector<std::string>{"/SettingsDMCGI", "/SettingsImageFilter"}));
  const Plugin* after = scene->getPlugin("/SettingsDMCGI");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before) << "the old settings were deleted first";
  // A plugin taken over as read must belong to this scene, not to whatever held it during the
  // reading.
  EXPECT_EQ(after->owner(), scene.get());
  EXPECT_EQ(testing::paramOf(*scene, "/SettingsDMCGI", "subdivs"), "24");
  EXPECT_EQ(
      events.sink.events(),
      (std::vector<RecordedEvent>{{"assetsPurged", {"settings", "/SettingsDMCGI"}, false},
                                  {"assetsPurged", {"image_filter", "/SettingsImageFilter"}, false},
                                  {"pluginUpdated", {"/SettingsDMCGI"}, false},
                                  {"pluginUpdated", {"/SettingsImageFilter"}, false}}));
  // The folder of a path is no file to read: the settings stay.
  EXPECT_FALSE(scene->loadTNopt(folder.path(), true));
  // The same address as before the call: the settings were not touched at all, rather than deleted
  // and replaced by equal ones.
  EXPECT_EQ(scene->getPlugin("/SettingsDMCGI"), after);
}

// A scene without settings saves "<tnopt/>"; loading that file replaces the settings of a scene by
// none, as loading a file with settings replaces them by its own. A file without assets under
// another root element is no settings file: it changes nothing.
TEST_F(SceneAssetXmlReaderTest, ATnoptSavedWithoutSettingsReadsBack) {
  SceneRef empty(new Scene("no-settings"));
  // A plugin that is no setting, so the scene is not empty and yet has nothing to save in a
  // settings file.
  ASSERT_TRUE(empty->newPlugin("BRDFDiffuse", "/material", "brdf", false));
  const std::string saved = folder.file("none.tnopt");
  ASSERT_TRUE(empty->saveTNopt(saved));
  EXPECT_EQ(readBytes(saved).rfind("<tnopt/>", 0), 0u) << readBytes(saved);

  struct Case {
    const char* title;
    std::string text;
    bool loads;
  };
  // What decides is the root element: an empty tnopt, in either spelling, is a valid file with no
  // settings, while an empty tnmat or a text with no element is refused.
  const Case cases[] = {
      {"as saved", readBytes(saved), true},
      {"opened and closed, with blanks", "<tnopt>\n  \n</tnopt>\n", true},
      {"another root element", "<tnmat/>", false},
      {"no element", "  ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SceneRef target(new Scene("settings"));
    std::string mainName;
    ASSERT_TRUE(target->loadXml(settingsXml("8"), mainName, false));
    ASSERT_TRUE(target->newPlugin("BRDFDiffuse", "/material", "brdf", false));
    writeBytes(folder.file("read.tnopt"), c.text);
    // Drops the events of the case before. The setup of this one sends none, so what is on record
    // afterwards comes from the load under test.
    events.sink.clear();
    EXPECT_EQ(target->loadTNopt(folder.file("read.tnopt"), true), c.loads);
    // A file that loads takes both settings away and brings none, so only the material is left; a
    // refused one leaves all three plugins.
    const std::vector<std::string> kept =
        c.loads ? std::vector<std::string>{"/material"}
                : std::vector<std::string>{"/SettingsDMCGI", "/SettingsImageFilter", "/material"};
    EXPECT_EQ(pluginNames(*target), kept);
    // Only purges are expected, with no update events after them, because the file brings no
    // plugin in. A refused file must send nothing.
    const std::vector<RecordedEvent> purged{
        {"assetsPurged", {"settings", "/SettingsDMCGI"}, false},
        {"assetsPurged", {"image_filter", "/SettingsImageFilter"}, false}};
    EXPECT_EQ(events.sink.events(), c.loads ? purged : std::vector<RecordedEvent>{});
  }
}

}  // namespace
}  // namespace TarnCef

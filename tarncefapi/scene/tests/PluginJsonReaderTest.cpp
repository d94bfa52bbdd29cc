// Reading plugin JSON into a scene: create and update mode, the error texts, names that had to be
// cleaned, and the private helper scene behind every read.
#include "scene/PluginJsonReader.h"
#include "scene/PluginMeta.h"
#include "scene/SceneManager.h"
#include "scene/ValueText.h"

#include "DebugOutputCapture.h"
#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::pluginNames;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;
using testing::userDataOf;

// Each test reads JSON through the scene's own loadJson and updateJson, so the helper scene, the
// renaming and the merge into the target are all exercised together.
class ScenePluginJsonReaderTest : public ::testing::Test {
 protected:
  std::vector<std::string> names() { return testing::pluginNames(*scene); }

  std::string param(const std::string& plugin, const std::string& key) {
    return testing::paramOf(*scene, plugin, key);
  }

  // The whole scene as one text. Comparing it before and after a failed read catches changed
  // values that a list of names would miss.
  std::string sceneJson() {
    std::string json;
    scene->getPluginsJson(json);
    return json;
  }

  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("reader")};
};

// The type given here differs from the metadata's so that the test can tell which one is used. No
// material_id_color is given, so the reader has to fill one in, and /a names a plugin that is not
// in the scene.
const char* const zemkor =
    R"j({"name":"/Mat","class":"MtlZEMKOR","type":"ignored","params":{"coat_mtls":"List(/a)"},"userData":{"note":"n"}})j";

TEST_F(ScenePluginJsonReaderTest, CreateModeAddsPluginsWithDefaults) {
  std::string mainName;
  // The third argument sets the no-export flag of the plugins read, and the last asks for the host
  // event checked below; the later loads pass false for both.
  ASSERT_TRUE(scene->loadJson(zemkor, mainName, true, true));
  EXPECT_EQ(mainName, "/Mat");
  EXPECT_EQ(names(), (std::vector<std::string>{"/Mat"})) << "no automatic child";
  const Plugin* plugin = scene->getPlugin("/Mat");
  EXPECT_EQ(plugin->type(), "material") << "the type comes from the metadata";
  EXPECT_TRUE(plugin->noExport());
  EXPECT_EQ(param("/Mat", "coat_mtls"), "List(/a)");
  EXPECT_EQ(param("/Mat", "brdfs"), "List()") << "a default";
  TarnCefColor color{};
  ASSERT_TRUE(textToColor(param("/Mat", "material_id_color"), color));
  // The colour is random and this test sets no seed, so only its range can be checked.
  for (float component : {color.r, color.g, color.b}) {
    EXPECT_GE(component, 0.0f);
    EXPECT_LE(component, 1.0f);
  }
  EXPECT_EQ(userDataOf(*plugin), (TextMap{{"note", "n"}}));
  EXPECT_EQ(events.sink.events(), (std::vector<RecordedEvent>{{"pluginUpdated", {"/Mat"}, false}}));

  // The second time the plugin arrives under a unique name.
  ASSERT_TRUE(scene->loadJson(zemkor, mainName, false, false));
  // A read resolves a clash with "#" and a number, unlike createPlugin, which appends the bare
  // number and would give /Mat1.
  EXPECT_EQ(mainName, "/Mat#1");
  EXPECT_EQ(names(), (std::vector<std::string>{"/Mat", "/Mat#1"}));
  EXPECT_TRUE(events.renames.renames().empty()) << "the rename inside the reader is not reported";

  const std::string withColor =
      R"j({"name":"/Mat","class":"MtlZEMKOR","params":{"material_id_color":"Color(1, 0, 0)"}})j";
  ASSERT_TRUE(scene->loadJson(withColor, mainName, false, false));
  // A colour in the file wins over the random one. The plugin is looked up by mainName because it
  // too was renamed on arrival.
  EXPECT_EQ(param(mainName, "material_id_color"), "Color(1, 0, 0)");
}

// All names of the second import are already taken. A child follows its parent's new name, so
// /Mat/TarnBRDF becomes /Mat#1/TarnBRDF and not /Mat/TarnBRDF#1, while /Tex gets a suffix of its
// own. References have to be rewritten to match, or the second material would share the first
// one's plugins.
TEST_F(ScenePluginJsonReaderTest, ImportingTwiceRewritesReferencesAmongTheImported) {
  const std::string json = R"j([
        {"name":"/Mat","class":"MtlSingleBRDF","params":{"brdf":"/Mat/TarnBRDF"}},
        {"name":"/Mat/TarnBRDF","class":"BRDFTarnMtl","params":{"bump_map":"/Tex"}},
        {"name":"/Tex","class":"TexBitmap","params":{"file":"C:\\t.png"}}])j";
  std::string mainName;
  ASSERT_TRUE(scene->loadJson(json, mainName, false, false));
  EXPECT_EQ(mainName, "/Mat") << "the one plugin nothing else uses";
  ASSERT_TRUE(scene->loadJson(json, mainName, false, false));
  EXPECT_EQ(mainName, "/Mat#1");
  EXPECT_EQ(param("/Mat#1", "brdf"), "/Mat#1/TarnBRDF");
  EXPECT_EQ(param("/Mat#1/TarnBRDF", "bump_map"), "/Tex#1");
  // The rewriting is limited to the plugins just read; the first import keeps its own references.
  EXPECT_EQ(param("/Mat", "brdf"), "/Mat/TarnBRDF");
  // A file path is a plain value and passes through the import unchanged. The raw string hands
  // both backslashes to the JSON parser, which reads them as one.
  EXPECT_EQ(param("/Tex#1", "file"), "C:\\t.png");
}

// Each JSON value is turned into a text first and then offered to the parameter. A number keeps
// its digits and null becomes the word "null", which label accepts. A text that the parameter's
// type refuses, or a key that the metadata does not know, is dropped without failing the read.
TEST_F(ScenePluginJsonReaderTest, ValuesAreTextsOrDropped) {
  const std::string json = R"j({"name":"/b","class":"BRDFTarnMtl","params":{
        "reflect_glossiness":0.25,"brdf_type":3,"fresnel":true,"label":null,"refract_ior":"abc","unknown":"1"},
        "userData":{"list":[1,2],"object":{"a":1},"flag":false}})j";
  std::string mainName;
  ASSERT_TRUE(scene->loadJson(json, mainName, false, false)) << mainName;
  EXPECT_EQ(param("/b", "reflect_glossiness"), "0.25");
  EXPECT_EQ(param("/b", "brdf_type"), "3");
  EXPECT_EQ(param("/b", "label"), "null");
  EXPECT_EQ(param("/b", "refract_ior"), "1.6") << "a refused value leaves the default";
  EXPECT_EQ(param("/b", "fresnel"), "1") << "\"true\" does not read as an integer";
  std::string value;
  EXPECT_FALSE(scene->getParam("/b", "unknown", value));
  const TextMap& userData = userDataOf(*scene->getPlugin("/b"));
  // User data takes any text, but a list or an object leaves only the name of its kind; its
  // contents are not kept.
  EXPECT_EQ(userData.at("list"), "array");
  EXPECT_EQ(userData.at("object"), "object");
  EXPECT_EQ(userData.at("flag"), "false");
}

// The third argument of updateJson decides what happens to a plugin that is not in the scene:
// false makes the read fail, true creates it. On failure mainName carries the error text instead
// of a name.
TEST_F(ScenePluginJsonReaderTest, UpdateMode) {
  std::string mainName;
  ASSERT_TRUE(
      scene->loadJson(R"j({"name":"/m","class":"MtlSingleBRDF","params":{"double_sided":"0"}})j",
                      mainName, false, false));
  const Plugin* record = scene->getPlugin("/m");
  const std::string before = sceneJson();

  EXPECT_FALSE(scene->updateJson(R"j({"name":"/X","class":"MtlSingleBRDF"})j", mainName, false,
                                 false, true));
  EXPECT_EQ(mainName, "/X doesn't exist in the scene- we can't update it.");
  EXPECT_EQ(sceneJson(), before);

  ASSERT_TRUE(scene->updateJson(
      R"j({"name":"/m","class":"MtlSingleBRDF","params":{"allow_negative_colors":"1"}})j", mainName,
      false, false, true));
  EXPECT_EQ(mainName, "/m");
  // Pointers to the plugin held elsewhere stay valid across an update, because the record is not
  // replaced.
  EXPECT_EQ(scene->getPlugin("/m"), record) << "the record is updated in place";
  EXPECT_EQ(param("/m", "allow_negative_colors"), "1");
  EXPECT_EQ(param("/m", "double_sided"), "0") << "kept: the update did not name it";
  EXPECT_EQ(names(), (std::vector<std::string>{"/m"}))
      << "plugins read from JSON get no automatic child";
  // One event is left although three calls were made: the load passed false as its last argument,
  // and the update of the missing /X failed before it reported anything.
  EXPECT_EQ(events.sink.events(), (std::vector<RecordedEvent>{{"pluginUpdated", {"/m"}, false}}));

  ASSERT_TRUE(
      scene->updateJson(R"j({"name":"/X","class":"TexBitmap"})j", mainName, true, false, false));
  EXPECT_EQ(mainName, "/X");
  EXPECT_EQ(param("/X", "gamma"), "1") << "created with defaults";
}

// Objects nested depth deep, each holding the next under "k".
std::string deeplyNested(int depth) {
  // Built in a loop, so a great depth costs no stack here. deeplyNested(2) gives {"k":{"k":1}}.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"k\":";
  text += "1";
  return text + std::string(static_cast<size_t>(depth), '}');
}

// Each row must fail with exactly its text and leave the scene as it was, even when plugins
// earlier in the list were sound.
TEST_F(ScenePluginJsonReaderTest, ErrorTexts) {
  const std::string kNotObjects =
      "Failed to parse json, updatePluginFromJson expects an object, or a list of objects";
  // The version rows show the limit at work: 8.9 in the first plugin is let through and the
  // message names the 9.5 of the second. The number is quoted as it stands in the JSON, so 9 gives
  // "9" and 9.5 gives "9.5".
  const struct {
    std::string json;
    bool update;
    std::string out;  // the failure's text
  } cases[] = {
      {"42", false, kNotObjects},
      {"null", false, kNotObjects},
      // Every read that reads no plugin says why, an empty list too.
      {"[]", false, "Failed to parse json, the list holds no plugin object"},
      {" [ ] ", true, "Failed to parse json, the list holds no plugin object"},
      {"", false, "syntax error at line 1 near: "},
      {"{\"name\":", false, "syntax error at line 1 near: "},
      // The parser's message quotes the text from the token it stopped in, whole.
      {"not json at all", false, "syntax error at line 1 near: not json at all"},
      {"[tru, 1]", false, "syntax error at line 1 near: tru, 1]"},
      {"[{\"name\":\"/a\",\n \"class\": \"Tex\\qBitmap\"}]\r\n", false,
       "syntax error at line 2 near: \"Tex\\qBitmap\"}]"},
      {"{\"name\": \"/a", false, "syntax error at line 1 near: \"/a"},
      {"{\"name\" \"/a\"}", false, "syntax error at line 1 near: \"/a\"}"},
      {R"j([{"name":"/a","class":"TexBitmap"}, 5])j", false, kNotObjects},
      {R"j({"class":"TexBitmap"})j", false, "Invalid/Missing 'name' for parsePluginJson"},
      {R"j({"name":7,"class":"TexBitmap"})j", false, "Invalid/Missing 'name' for parsePluginJson"},
      {R"j({"name":"/a"})j", false, "Invalid/Missing 'class' for parsePluginJson"},
      {R"j({"name":"/a","class":"NoSuchClass"})j", false,
       "Unable to create plugin /a of type NoSuchClass [parsePluginJson]"},
      {R"j({"name":"/here","class":"NoSuchClass"})j", true,
       "Unable to make plugin /here of type NoSuchClass [parsePluginJson]"},
      {R"j({"name":"/a","class":"TexBitmap","version":9})j", false,
       "Invalid JSON version \"9\" -- expected to be no higher than 8"},
      {R"j([{"name":"/a","class":"TexBitmap","version":8.9},{"name":"/b","class":"TexBitmap","version":9.5}])j",
       false, "Invalid JSON version \"9.5\" -- expected to be no higher than 8"},
      {"{\"name\":\"/bad\xE9\",\"class\":\"TexBitmap\"}", false,
       "Unable to create plugin /bad\xE9 of type TexBitmap [parsePluginJson]"},
      // A number beyond the double range, and nesting deeper than the reader follows, are parse
      // failures: nothing is thrown and nothing changes.
      {R"j({"name":"/a","class":"TexBitmap","params":{"gamma":1e400}})j", false,
       "number out of range"},
      {R"j({"name":"/here","class":"TexBitmap","params":{"gamma":-1e999}})j", true,
       "number out of range"},
      {R"j({"name":"/a","class":"TexBitmap","params":{"gamma":"2"}})j" + deeplyNested(100000),
       false, "nested too deeply"},
      {R"j([{"name":"/a","class":"TexBitmap","userData":)j" + deeplyNested(101) + "}]", false,
       "nested too deeply"},
      // The whole text is checked before its first plugin is read: a fault further on is the
      // text, whatever the plugins before it would have said.
      {R"j([{"name":"/a","class":"TexBitmap"},{"class":"TexBitmap"},{"name":)j", false,
       "syntax error at line 1 near: "},
      {R"j([{"name":"/a","class":"TexBitmap"},{"name":"/b","class":"TexBitmap","params":{"gamma":1e400}}])j",
       false, "number out of range"},
  };
  // The update rows need a plugin that exists, or they would stop at the missing name before
  // reaching the fault they are about. It also gives the comparisons below something that a failed
  // read could damage.
  scene->newPlugin("TexBitmap", "/here", "texture", false);
  const std::string before = sceneJson();
  for (const auto& c : cases) {
    // The starting text shows that every failure writes its own message over it.
    std::string out = "untouched";
    // Both calls ask for the host event with their last argument, so the empty event list after
    // the loop shows that a failed read reports none.
    const bool read = c.update ? scene->updateJson(c.json, out, false, false, true)
                               : scene->loadJson(c.json, out, false, true);
    EXPECT_FALSE(read) << c.json;
    EXPECT_EQ(out, c.out) << c.json;
    EXPECT_EQ(names(), (std::vector<std::string>{"/here"})) << c.json;
    // The names alone would not show a changed parameter of /here, such as the gamma that one of
    // the update rows carries.
    EXPECT_EQ(sceneJson(), before) << c.json;
  }
  EXPECT_TRUE(events.sink.events().empty());
}

// A plugin read right writes no line: a parameter that the metadata gives a frame handler, in a
// plugin that keeps no frame pieces, is a plain value.
TEST_F(ScenePluginJsonReaderTest, AGoodReadWritesNoDebuggerLine) {
  // The metadata file is read before, with whatever it has to say of itself.
  ASSERT_EQ(pluginMetaVersion(), 8);
  // Started only after the metadata has been loaded, so what that load writes does not count
  // against the reads.
  testing::DebugOutputCapture output;
  std::string out;
  ASSERT_TRUE(scene->loadJson(
      R"j([{"name":"/a","class":"BRDFDiffuse","params":{"color":"Color(1, 0, 0)"}},
           {"name":"/m","class":"MtlSingleBRDF","params":{"brdf":"/a"}}])j",
      out, false, false))
      << out;
  EXPECT_EQ(out, "/m");
  ASSERT_TRUE(
      scene->updateJson(R"j({"name":"/a","class":"BRDFDiffuse","params":{"roughness":"0.5"}})j",
                        out, false, false, false))
      << out;
  std::string color;
  ASSERT_TRUE(scene->getParam("/a", "color", color));
  EXPECT_EQ(color, "Color(1, 0, 0)");
  // The whole output is compared, not a count of one message, so any line written by the load or
  // the update fails the test.
  EXPECT_EQ(output.text(), "");
}

// Each step has a capture of its own and compares only what was written since that capture was
// made. The texts end in \r\n, which the messages returned to the caller do not have.
TEST_F(ScenePluginJsonReaderTest, DebuggerLines) {
  testing::DebugOutputCapture output;
  std::string out;
  EXPECT_FALSE(
      scene->loadJson(R"j({"name":"/a","class":"TexBitmap","version":9.5})j", out, false, false));
  EXPECT_EQ(output.text(), "Invalid JSON version \"9.5\" -- expected to be no higher than 8\r\n");

  const std::string notObjects = R"j(["text"])j";
  testing::DebugOutputCapture second;
  EXPECT_FALSE(scene->loadJson(notObjects, out, false, false));
  // When the list holds something other than objects, the input itself is written first and the
  // message after it; a wrong version, above, writes the message alone.
  EXPECT_EQ(second.text(),
            notObjects +
                "\r\nFailed to parse json, updatePluginFromJson expects an object, or a list of "
                "objects\r\n");

  testing::DebugOutputCapture third;
  EXPECT_FALSE(scene->loadJson("[1,", out, false, false));
  EXPECT_NE(third.text(), "") << "the parser's error text";

  // A plugin that is no object, and a syntax error further on: the parser's error alone.
  testing::DebugOutputCapture fourth;
  EXPECT_FALSE(scene->loadJson("[\"text\",\n{\"name\" 1}]", out, false, false));
  EXPECT_EQ(fourth.text(), "syntax error at line 2 near: 1}]\r\n");
}

// Colons and semicolons in names become underscores, and references to a cleaned name are changed
// along with it. /a:bc stays although it begins with /a:b, and /aXb; stays although /a.b; read as
// a pattern would match it. The open bracket in /m(1: would not even be a valid pattern.
TEST_F(ScenePluginJsonReaderTest, CleanedNamesAreMatchedLiterally) {
  const std::string json = R"j([
        {"name":"/a:b","class":"MtlZEMKOR","params":{"coat_mtls":"List(/a:b/c:d,/a:bc,/m(1:,/aXb;)","base_mtl":"/m(1:"}},
        {"name":"/a:b/c:d","class":"BRDFTarnMtl"},
        {"name":"/m(1:","class":"MtlSingleBRDF","params":{"brdf":"/a.b;"}},
        {"name":"/a.b;","class":"TexBitmap"}])j";
  std::string mainName;
  ASSERT_TRUE(scene->loadJson(json, mainName, false, false)) << mainName;
  // The first plugin is the main one because none of the others refers to it; the name returned is
  // the cleaned one.
  EXPECT_EQ(mainName, "/a_b");
  EXPECT_TRUE(scene->hasPlugin("/a_b/c_d"));
  EXPECT_EQ(param("/a_b", "coat_mtls"), "List(/a_b/c_d,/a:bc,/m(1_,/aXb;)")
      << "whole names only; no pattern characters";
  EXPECT_EQ(param("/a_b", "base_mtl"), "/m(1_");
  EXPECT_EQ(param("/m(1_", "brdf"), "/a.b_");
}

// The name is cleaned before the plugin is looked up. The third argument is false, so without the
// cleaning the update would fail because /a:b does not exist.
TEST_F(ScenePluginJsonReaderTest, UpdatesFindCleanedNames) {
  scene->newPlugin("TexBitmap", "/a_b", "texture", false);
  std::string mainName;
  ASSERT_TRUE(scene->updateJson(R"j({"name":"/a:b","class":"TexBitmap","params":{"gamma":"2"}})j",
                                mainName, false, false, false))
      << mainName;
  EXPECT_EQ(mainName, "/a_b");
  EXPECT_EQ(param("/a_b", "gamma"), "2");
}

// The helper scene behind a read is not registered with the manager under its name. If it were
// looked up there, the read would work in the host's scene of the same name, and the plugin put
// into it here would be lost or mixed with those being read.
TEST_F(ScenePluginJsonReaderTest, AHostSceneWithTheHelpersNameIsLeftAlone) {
  SceneManager& manager = getSceneManager();
  const SceneRef namesake =
      manager.acquireOrCreate("__unlikely_prefix__jsonParseHelperScene", false);
  namesake->newPlugin("TexBitmap", "/mine", "texture", false);
  std::string mainName;
  ASSERT_TRUE(scene->loadJson(zemkor, mainName, false, false));
  EXPECT_TRUE(namesake->hasPlugin("/mine"));
  EXPECT_EQ(pluginNames(*namesake).size(), 1u);
  // The manager outlives the test, so the scene is taken out again and later tests do not find it.
  manager.deleteScene("__unlikely_prefix__jsonParseHelperScene");
}

}  // namespace
}  // namespace TarnCef

// Plugin JSON writing: escaping, the member order of one plugin, a container object, a plugin with
// its dependencies; the output checked against golden files and by two JSON readers from outside.
#include "scene/PluginJsonWriter.h"

#include "SceneTestHelpers.h"
#include "scene/Scene.h"

#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::replaceMaps;

// Binary mode keeps every byte, line ends included, so that a comparison with a golden file is
// exact. The function returns a value, which rules out ASSERT_TRUE: a file that can't be opened
// records a failure and the test goes on with whatever the stream yields.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so an outside program started
// afterwards sees the whole file.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string golden(const char* name) {
  return readFile(std::string(SCENE_FIXTURES_DIR) + "/json/" + name);
}

// Runs a program and hands back its exit code and standard output.
int run(const std::vector<std::string>& argv, std::string* output = nullptr) {
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  // A program that can't be started and a wait that fails both give -1, so a caller that expects 0
  // fails in either case.
  if (!plat::spawnProcess(argv, options, child)) return -1;
  int exitCode = -1;
  if (!plat::waitProcess(child, 60000, &exitCode)) return -1;
  // The output is handed over whatever the exit code is, but on the two -1 paths above the
  // caller's string stays as it was.
  if (output) *output = child.output();
  return exitCode;
}

TEST(SceneJsonEscape, Table) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"plain /a b", "plain /a b"},
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {std::string(1, '\0'), "\\u0000"},
      {"\x01", "\\u0001"},
      {"\x0b", "\\u000b"},
      {"\x1f", "\\u001f"},
      {"\x7f", "\x7f"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonEscape(c.text), c.escaped) << c.escaped;
}

class ScenePluginJsonWriterTest : public ::testing::Test {
 protected:
  // Creates the plugin in the fixture's scene and then sets both maps through the test helper, so
  // no metadata or defaults are involved in what a test expects. Within a test each name is used
  // once.
  Plugin* add(const std::string& className, const std::string& name, const std::string& type,
              TextMap params, TextMap userData) {
    Plugin* plugin = scene->newPlugin(className, name, type, false);
    EXPECT_NE(plugin, nullptr) << name;
    replaceMaps(*plugin, params, userData);
    return plugin;
  }

  // The scene of the golden files: references, escapes, UTF-8 and empty maps.
  void buildFixtureScene() {
    // "/m" names "/m/TarnBRDF" in "brdf", and that plugin names "/t" in "bump_map". The full JSON
    // of "/m" follows this chain, so changing one of these values changes full-m.json too.
    add("MtlSingleBRDF", "/m", "material", {{"double_sided", "1"}, {"brdf", "/m/TarnBRDF"}},
        {{"thumbnail", "C:\\thumbs\\m.png"}});
    add("BRDFTarnMtl", "/m/TarnBRDF", "brdf",
        {{"label", std::string("say \"hi\"\ttab\x01 \xC3\xA9 \\ end\n\b\f\r\x7f")},
         {"diffuse", "AColor(0.5, 0.5, 0.5, 1)"},
         {"bump_map", "/t"}},
        {});
    // The user data holds a control character in a key, so keys have to be escaped as well as
    // values.
    add("TexBitmap", "/t", "texture", {{"file", "C:\\maps\\tex.png"}, {"gamma", "2.2"}},
        {{"source_path", "/home/\xC3\xBC/tex.png"}, {"\x1f key", "ctrl"}});
    // No plugin refers to this one: it appears in the container objects but must stay out of the
    // full JSON of "/m".
    add("TexBitmap", "/unused", "texture", {}, {});
  }

  // GoogleTest builds a new fixture object for each test, so every test starts with an empty scene
  // and may reuse names such as "/m".
  SceneRef scene{new Scene("writer")};
};

TEST_F(ScenePluginJsonWriterTest, OnePluginInMemberOrder) {
  add("X", "/a", "t", {}, {});
  std::string json;
  ASSERT_TRUE(scene->getPluginJson("/a", json));
  // The whole text is compared, which makes the member order, the lack of white space and the
  // empty objects for empty maps part of the expected format.
  EXPECT_EQ(json,
            R"j({"name":"/a","class":"X","type":"t","version":8,"params":{},"userData":{}})j");

  // The keys go in as b, a, B and come out as B, a, b: the order is by byte value, with "B" (0x42)
  // before "a" (0x61). An entry with an empty value is still written.
  add("X", "/b", "t", {{"b", "2"}, {"a", "1"}, {"B", "0"}}, {{"k", ""}});
  ASSERT_TRUE(scene->getPluginJson("/b", json));
  EXPECT_EQ(
      json,
      R"j({"name":"/b","class":"X","type":"t","version":8,"params":{"B":"0","a":"1","b":"2"},"userData":{"k":""}})j");

  // The marker shows that a failed call leaves the caller's string alone instead of clearing it.
  json = "untouched";
  EXPECT_FALSE(scene->getPluginJson("/missing", json));
  EXPECT_EQ(json, "untouched");
}

TEST_F(ScenePluginJsonWriterTest, ContainerObjects) {
  std::string json;
  // With no plugins the result is still valid JSON: an object for the plugins, an array for the
  // views.
  scene->getPluginsJson(json);
  EXPECT_EQ(json, "{}");
  scene->getViewsJson(json);
  EXPECT_EQ(json, "[]");

  buildFixtureScene();
  scene->findByTypeJson("texture", json);
  std::string t, unused;
  scene->getPluginJson("/t", t);
  scene->getPluginJson("/unused", unused);
  // Each value in the container object is exactly the text getPluginJson gives for that plugin,
  // keyed by its name, in ascending name order.
  EXPECT_EQ(json, "{\"/t\":" + t + ",\"/unused\":" + unused + "}");
  // The string still holds the previous result here, so "{}" also shows that a search without
  // matches overwrites it.
  scene->findByClassJson("NoSuchClass", json);
  EXPECT_EQ(json, "{}");
}

TEST_F(ScenePluginJsonWriterTest, GoldenFiles) {
  buildFixtureScene();
  std::string json;
  scene->getPluginsJson(json);
  EXPECT_EQ(json, golden("scene.json"));

  // Descending order puts "/t" first, then "/m/TarnBRDF", then "/m", so the requested plugin comes
  // last in this scene.
  ASSERT_TRUE(getPluginFullJsonString(*scene, "/m", json));
  EXPECT_EQ(json, golden("full-m.json")) << "dependencies in descending name order";

  json = "untouched";
  EXPECT_FALSE(getPluginFullJsonString(*scene, "/missing", json));
  EXPECT_EQ(json, "untouched");

  // The call adds to the caller's map without clearing it: "/kept" stays, "/t" is replaced and
  // "/m/TarnBRDF" is new, which makes three entries.
  std::map<std::string, std::string> map{{"/kept", "x"}, {"/t", "old"}};
  getPluginFullJson(*scene, "/m/TarnBRDF", map);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map["/kept"], "x");
  scene->getPluginJson("/t", json);
  EXPECT_EQ(map["/t"], json) << "an existing entry is overwritten";
  // An unknown name adds nothing, so the count stays at three.
  getPluginFullJson(*scene, "/missing", map);
  EXPECT_EQ(map.size(), 3u);
}

TEST_F(ScenePluginJsonWriterTest, OutsideReadersAcceptTheOutput) {
  buildFixtureScene();
  plat::testing::ScopedTempFolder folder("scene-json");
  std::string sceneJson, fullJson;
  scene->getPluginsJson(sceneJson);
  ASSERT_TRUE(getPluginFullJsonString(*scene, "/m", fullJson));
  writeFile(folder.file("scene.json"), sceneJson);
  writeFile(folder.file("full.json"), fullJson);

  for (const char* file : {"scene.json", "full.json"}) {
    // With -e, jq also exits non-zero when the last result is null or false, so a document that
    // parses but is empty of content in that sense fails too. Both jq and python3 must be
    // installed: a missing program counts as a failure, not as a skipped test.
    EXPECT_EQ(run({"jq", "-e", ".", folder.file(file)}), 0) << file;
    EXPECT_EQ(
        run({"python3", "-c", "import json, sys; json.load(open(sys.argv[1], encoding='utf-8'))",
             folder.file(file)}),
        0)
        << file;
  }

  // The texts come back as they went in.
  std::string label;
  // Writing encoded bytes to sys.stdout.buffer avoids Python's text layer, which could change the
  // encoding or the line ends of the label.
  ASSERT_EQ(run({"python3", "-c",
                 "import json, sys; d = json.load(open(sys.argv[1], encoding='utf-8')); "
                 "sys.stdout.buffer.write(d['/m/TarnBRDF']['params']['label'].encode('utf-8'))",
                 folder.file("scene.json")},
                &label),
            0);
  EXPECT_EQ(label, paramsOf(*scene->getPlugin("/m/TarnBRDF")).at("label"));
  std::string names;
  // The -j option prints the joined names without quotes or a final newline, so the captured
  // output can be compared directly.
  ASSERT_EQ(run({"jq", "-j", "[.[] | .name] | join(\",\")", folder.file("full.json")}, &names), 0);
  EXPECT_EQ(names, "/t,/m/TarnBRDF,/m");
}

TEST_F(ScenePluginJsonWriterTest, LoadingTheFullJsonReproducesIt) {
  std::string made;
  // Only "/m" and "/t" are created by name. "/m/TarnBRDF" has to come into being along with "/m",
  // because the setParam calls below must succeed on it.
  ASSERT_TRUE(scene->createPlugin("MtlSingleBRDF", "/m", made, false, false, false));
  ASSERT_TRUE(scene->createPlugin("TexBitmap", "/t", made, false, false, false));
  // This reference is what brings "/t" into the full JSON of "/m".
  ASSERT_TRUE(scene->setParam("/m/TarnBRDF", "bump_map", "/t"));
  ASSERT_TRUE(scene->setParam("/m/TarnBRDF", "label", "quote \" and tab\t"));
  ASSERT_TRUE(scene->setParam("/t", "file", "C:\\maps\\tex.png"));
  std::string json;
  ASSERT_TRUE(getPluginFullJsonString(*scene, "/m", json));

  SceneRef fresh{new Scene("fresh")};
  std::string mainName;
  // The target scene is empty, so no name is taken and the loaded plugins can keep theirs, which
  // the comparison below needs.
  ASSERT_TRUE(fresh->loadJson(json, mainName, false, false)) << mainName;
  EXPECT_EQ(mainName, "/m");
  std::string reloaded;
  ASSERT_TRUE(getPluginFullJsonString(*fresh, "/m", reloaded));
  // Equal text after writing, loading and writing again means that names, keys, values, escapes
  // and order all survived the load.
  EXPECT_EQ(reloaded, json);
}

}  // namespace
}  // namespace TarnCef

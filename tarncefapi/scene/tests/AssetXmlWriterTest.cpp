// Writing tnmat and tnopt files: the loaded material saved as a well-formed file (xmllint) with
// every plugin once and after what it depends on, CR LF and tabs, the same bytes when saved again
// from what the saved file reads back; values as elements; file values in a maps folder; failed
// saves that keep the old file.
#include "scene/AssetXmlWriter.h"

#include "scene/Scene.h"

#include "AssetTestFiles.h"
#include "SceneTestHelpers.h"

#include "plat/Threads.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace TarnCef {
namespace {

using testing::assetXml;
using testing::occurrences;
using testing::parameterXml;
using testing::putParam;
using testing::putUserData;
using testing::readBytes;
using testing::tnmatXml;
using testing::writeBytes;
using testing::xmlFixturePath;

// Members are built anew for each test and before SetUp runs, so no test sees another's scene or
// folder. A fatal failure in SetUp, such as a material that does not load, makes GoogleTest skip
// the test body, so the tests can rely on the plugins under /Wood being there.
class SceneAssetXmlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string mainName;
    ASSERT_TRUE(scene->loadXmlFile(xmlFixturePath("wood.tnmat"), mainName, false));
  }

  SceneRef scene{new Scene("writer")};
  plat::testing::ScopedTempFolder folder{"scene-writer"};
};

TEST_F(SceneAssetXmlWriterTest, SavedMaterialIsWellFormedWithEveryPluginAfterItsDependencies) {
  const std::string path = folder.file("wood.tnmat");
  // The angle brackets in the preview are there for the escaping check further down.
  ASSERT_TRUE(scene->saveTNmat("/Wood", path, std::string("preview <text>"), std::nullopt));
  const std::string bytes = readBytes(path);

  const auto lint = plat::testing::runHostTool({"xmllint", "--noout", path});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  // rfind with start 0 can match only at position 0, so this is a prefix test. It also pins that
  // no XML declaration comes before the root.
  EXPECT_EQ(bytes.rfind("<tnmat>\r\n\t<Asset ", 0), 0u) << "no declaration; the root, then tabs";
  // A CR LF pair contains one LF, so the two counts are equal only if no LF stands without its CR.
  EXPECT_EQ(occurrences(bytes, "\n"), occurrences(bytes, "\r\n")) << "every line ends in CR LF";
  EXPECT_EQ(occurrences(bytes, "\n "), 0u) << "indented by tabs only";

  // The list has to hold /Wood itself too: its size is compared with the number of assets in the
  // file, and /Wood is one of those.
  PluginContainer::PluginList plugins;
  scene->getDependencies("/Wood", plugins);
  EXPECT_EQ(occurrences(bytes, "<Asset "), plugins.size()) << "one Asset per plugin";
  std::map<std::string, size_t> position;
  for (const Plugin* plugin : plugins) {
    // The closing quote is part of the search text, so looking for /Wood cannot stop at /Wood/Uvw.
    position[plugin->name()] = bytes.find("url=\"" + plugin->name() + "\"");
    ASSERT_NE(position[plugin->name()], std::string::npos) << plugin->name();
  }
  // LE instead of LT, because a plugin appears in its own dependency list and there both positions
  // are the same. The check also needs a material without cycles: of two plugins that reach each
  // other, only one can come first.
  for (const Plugin* plugin : plugins) {
    PluginContainer::PluginList dependencies;
    scene->getDependencies(plugin->name(), dependencies);
    for (const Plugin* dependency : dependencies)
      EXPECT_LE(position[dependency->name()], position[plugin->name()])
          << dependency->name() << " before " << plugin->name();
  }
  EXPECT_EQ(occurrences(bytes, "<preview>preview &lt;text&gt;</preview>"), 1u);
  // /Wood reaches all the other plugins and so comes last in the file. That is why a position
  // after its url is enough to place the preview inside its asset.
  EXPECT_GT(bytes.find("<preview>"), position["/Wood"]) << "in the named plugin's asset";
  EXPECT_NE(bytes.find("<Asset renderer=\"tarn\" url=\"/Wood\" type=\"material\" "
                       "layout=\"MtlSingleBRDFLayout\">"),
            std::string::npos);
  EXPECT_NE(bytes.find("<Asset renderer=\"tarn\" url=\"/Wood/Uvw\" type=\"uvwgen\" layout=\"\">"),
            std::string::npos)
      << "a class without a layout";
  EXPECT_NE(bytes.find("<tarnplugin version=\"8\" type=\"material\" name=\"MtlSingleBRDF\">"),
            std::string::npos);
}

// The scene is saved, read into a second scene and saved from there. The two saved files are
// compared with each other, not with the fixture, so the fixture itself may be formatted
// differently from what the writer prints.
TEST_F(SceneAssetXmlWriterTest, WhatASavedFileReadsBackSavesToTheSameBytes) {
  const std::string first = folder.file("first.tnmat");
  const std::string second = folder.file("second.tnmat");
  ASSERT_TRUE(scene->saveTNmat("/Wood", first, std::nullopt, std::nullopt));
  SceneRef reread(new Scene("reread"));
  std::string mainName;
  ASSERT_TRUE(reread->loadXmlFile(first, mainName, false));
  EXPECT_EQ(mainName, "/Wood");
  ASSERT_TRUE(reread->saveTNmat("/Wood", second, std::nullopt, std::nullopt));
  EXPECT_EQ(readBytes(second), readBytes(first));
  // Values change on the way only where the writer rewrites them (a colour written for a "color"
  // key loses its alpha); the component matrix comes back as it went.
  EXPECT_EQ(testing::paramOf(*reread, "/Wood/Uvw", "uvw_matrix"),
            testing::paramOf(*scene, "/Wood/Uvw", "uvw_matrix"));
}

// Five plugins are loaded without parameters, then given values as text. They are saved into two
// files, and the expected pieces are looked up in the joined text of both.
TEST_F(SceneAssetXmlWriterTest, ValuesBecomeElementsByTheirType) {
  SceneRef values(new Scene("values"));
  std::string mainName;
  ASSERT_TRUE(values->loadXml(
      tnmatXml(assetXml("UVWGenEnvironment", "/uvw", "") + assetXml("TexMix", "/mix", "") +
               assetXml("Mtl2Sided", "/two", "") + assetXml("UVWGenChannel", "/ch", "") +
               assetXml("BRDFLayered", "/layers", "")),
      mainName, false));
  putParam(*values->getPlugin("/two"), "translucency", "Color(1, 0.5, 0)");
  // This reference is what brings /mix into the first file, since only /two and /ch are passed to
  // the save.
  putParam(*values->getPlugin("/two"), "front", "/mix");
  putParam(*values->getPlugin("/two"), "back", "AColor(0.1234567, 2, 3, 0.5)");
  putParam(*values->getPlugin("/two"), "not_in_metadata", "x");
  // The key note is set twice on /mix, here as user data and below as a parameter. Both texts must
  // reach the file, and only this one carries isUserData.
  putUserData(*values->getPlugin("/mix"), "note", "user");
  putParam(*values->getPlugin("/mix"), "color1", "Color(1, 0, 0)");
  putParam(*values->getPlugin("/mix"), "note", "a & b < c");
  // Two numbers where a vector needs three: the parameter is still written, but with an empty
  // value element.
  putParam(*values->getPlugin("/ch"), "wrap_offset", "Vector(1, 2)");
  putParam(*values->getPlugin("/ch"), "uvw_transform",
           "Transform(Matrix(Vector(0.1234567, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), "
           "Vector(4, 5, 6))");
  putParam(*values->getPlugin("/uvw"), "uvw_matrix",
           "Matrix(Vector(1, 0, 0), Vector(0, 2, 0), Vector(0, 0, 3))");
  // No plugin named /a or /b exists in this scene. The save must still succeed and write both
  // names as entries.
  putParam(*values->getPlugin("/layers"), "brdfs", "List(/a, /b)");
  const std::string path = folder.file("values.tnmat");
  ASSERT_TRUE(saveAssetXml(*values, {values->getPlugin("/two"), values->getPlugin("/ch")}, path,
                           "tnopt", std::nullopt, std::nullopt));
  ASSERT_TRUE(saveAssetXml(*values, {values->getPlugin("/uvw"), values->getPlugin("/layers")},
                           folder.file("more.tnmat"), "tnmat", std::nullopt, std::nullopt));
  // The tnopt file has to come first in the joined text, because the root check below looks only
  // at its very start.
  const std::string bytes = readBytes(path) + readBytes(folder.file("more.tnmat"));
  // Drops line ends and tabs but keeps spaces, so an expected piece can be written as one string
  // across several lines of the file while its attributes stay apart.
  auto compact = [](std::string text) {
    std::string out;
    for (char c : text)
      if (c != '\r' && c != '\n' && c != '\t') out += c;
    return out;
  };
  const std::string all = compact(bytes);
  EXPECT_EQ(bytes.rfind("<tnopt>", 0), 0u);
  // A case passes if its text occurs anywhere in the two files, so a piece must hold enough to be
  // unmistakable, such as the parameter name or unusual numbers. For example, 0.1234567 is
  // expected as 0.123457, and for "back" the closing value tag right after b shows that the alpha
  // 0.5 was left out.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"colour",
       "name=\"translucency\" label=\"translucency\"><value><r>1</r><g>0.5</g><b>0</b>"
       "</value>"},
      {"alpha only for acolor; six digits",
       "name=\"back\" label=\"back\"><value><r>0.123457</r><g>2</g><b>3</b></value>"},
      {"a colour given to a texture type",
       "name=\"color1\" label=\"color1\"><value><r>1</r><g>0</g><b>0</b></value>"},
      {"a plugin name as text", "name=\"front\" label=\"front\"><value>/mix</value>"},
      {"text escaped", "name=\"note\" label=\"note\"><value>a &amp; b &lt; c</value>"},
      {"user data marked", "name=\"note\" label=\"note\" isUserData=\"1\"><value>user</value>"},
      {"too few numbers leave the value empty",
       "name=\"wrap_offset\" label=\"wrap_offset\"><value/>"},
      {"transform: four vectors, numbers rewritten",
       "<value><vector><x>0.123457</x><y>0</y><z>0</z></vector><vector><x>0</x><y>1</y><z>0</z>"
       "</vector><vector><x>0</x><y>0</y><z>1</z></vector><vector><x>4</x><y>5</y><z>6</z>"
       "</vector></value>"},
      {"component matrix as three vectors",
       "type=\"componentMatrix\" name=\"uvw_matrix\" label=\"uvw_matrix\"><value><vector><x>1</x>"
       "<y>0</y><z>0</z></vector><vector><x>0</x><y>2</y><z>0</z></vector><vector><x>0</x>"
       "<y>0</y><z>3</z></vector></value>"},
      {"list items as entries",
       "<parameter handler=\"default\" listType=\"plugin\" type=\"list\" name=\"brdfs\" "
       "label=\"brdfs\"><value><list><entry>/a</entry><entry>/b</entry></list></value>"},
  };
  for (const auto& c : cases) EXPECT_NE(all.find(c.text), std::string::npos) << c.name;
  EXPECT_EQ(all.find("not_in_metadata"), std::string::npos) << "no metadata, not written";
  EXPECT_NE(all.find("url=\"/mix\""), std::string::npos) << "written as a dependency of /two";

  // The way back: the three vector elements must be joined again into the same Matrix text that
  // was set above.
  SceneRef reread(new Scene("reread"));
  ASSERT_TRUE(reread->loadXmlFile(folder.file("more.tnmat"), mainName, false));
  EXPECT_EQ(testing::paramOf(*reread, "/uvw", "uvw_matrix"),
            "Matrix(Vector(1, 0, 0), Vector(0, 2, 0), Vector(0, 0, 3))")
      << "a component matrix survives a save";
}

// User data is the host's and the UI's own: every entry comes back from a saved file as it went,
// also under a key the metadata does not describe and with a text that looks like a value of
// another kind; parameters without metadata still stay out.
TEST_F(SceneAssetXmlWriterTest, UserDataOfAnyKeyComesBackFromASavedFile) {
  // The texts are chosen to break a careless round trip: markup characters and both kinds of
  // quotes, texts shaped like colours, vectors and lists that must not be rewritten (0.1234567
  // keeps its seven digits here), an empty text, and outer blanks with a lone LF that must not
  // come back as CR LF or trimmed.
  const struct {
    const char* key;
    const char* text;
  } entries[] = {
      {"thumbnail", "described for materials"},
      {"host_note", "a & b < c > \"d\" 'e'"},
      {"looks_like_a_colour", "Color(1, 0.5, 0)"},
      {"looks_like_a_vector", "Vector(0.1234567, 2, 3)"},
      {"looks_like_a_list", "List(/a,/b)"},
      {"empty", ""},
      {"blanks and lines", "  two\nlines\t "},
      {"ui.state/panel", "{\"open\":true}"},
  };
  SceneRef reread(new Scene("reread"));
  // The first round goes through a material and saveTNmat, the second through a settings plugin
  // and saveTNopt, with the same entries and the same checks.
  for (const bool options : {false, true}) {
    const std::string pluginName = options ? "/SettingsGI" : "/Wood";
    if (options) {
      std::string made;
      ASSERT_TRUE(scene->createPlugin("SettingsGI", pluginName, made, false, false, false));
    }
    for (const auto& e : entries)
      ASSERT_TRUE(scene->setUserData(pluginName, e.key, e.text)) << e.key;
    putParam(*scene->getPlugin(pluginName), "not_in_metadata", "x");
    // Taken from the plugin just before the save, so it also covers user data the plugin had
    // before these entries were added.
    const TextMap before = testing::userDataOf(*scene->getPlugin(pluginName));

    const std::string path = folder.file(options ? "notes.tnopt" : "notes.tnmat");
    ASSERT_TRUE(options ? scene->saveTNopt(path)
                        : scene->saveTNmat(pluginName, path, std::nullopt, std::nullopt));
    std::string mainName;
    // The scene is reused for both rounds. Emptying it makes sure that what is found after the
    // load comes from this round's file.
    reread->clear();
    ASSERT_TRUE(options ? reread->loadTNopt(path, false)
                        : reread->loadXmlFile(path, mainName, false));
    const Plugin* back = reread->getPlugin(pluginName);
    ASSERT_NE(back, nullptr) << pluginName;
    EXPECT_EQ(testing::userDataOf(*back), before) << pluginName;
    EXPECT_EQ(testing::paramsOf(*back).count("not_in_metadata"), 0u) << pluginName;
    EXPECT_EQ(readBytes(path).find("not_in_metadata"), std::string::npos) << pluginName;
  }
}

TEST_F(SceneAssetXmlWriterTest, FileValuesPointIntoTheMapsFolderWhenTheFileIsFound) {
  // Three bytes of text are enough: the file only has to exist for its value to be turned into a
  // path in the maps folder.
  writeBytes(folder.file("oak.png"), "png");
  putParam(*scene->getPlugin("/Wood/Bitmap"), "file", folder.file("oak.png"));
  const std::string path = folder.file("mapped.tnmat");
  ASSERT_TRUE(scene->saveTNmat("/Wood", path, std::nullopt, std::string("./maps")));
  // The expected text includes the line end and six tabs, so this also fixes how deep a value
  // element is nested.
  EXPECT_NE(readBytes(path).find("name=\"file\" label=\"file\">\r\n\t\t\t\t\t\t<value>./maps/"
                                 "oak.png</value>"),
            std::string::npos)
      << readBytes(path);
  ASSERT_TRUE(scene->saveTNmat("/Wood", path, std::nullopt, std::nullopt));
  EXPECT_NE(readBytes(path).find("<value>" + folder.file("oak.png") + "</value>"),
            std::string::npos)
      << "no maps folder: as it is";

  // This file is never created, so its full path must stay in the value although a maps folder is
  // given.
  putParam(*scene->getPlugin("/Wood/Bitmap"), "file", folder.file("missing.png"));
  ASSERT_TRUE(scene->saveTNmat("/Wood", path, std::nullopt, std::string("./maps")));
  EXPECT_NE(readBytes(path).find("<value>" + folder.file("missing.png") + "</value>"),
            std::string::npos)
      << "a file not found: as it is";

  // Maps the full path of a source file to the name its copy got. With this entry the value
  // becomes ./maps/oak_1.png, where the same save without the table would give ./maps/oak.png.
  const MapsCopyNames copies{{folder.file("oak.png"), "oak_1.png"}};
  putParam(*scene->getPlugin("/Wood/Bitmap"), "file", folder.file("oak.png"));
  ASSERT_TRUE(saveAssetXml(*scene, {scene->getPlugin("/Wood/Bitmap")}, path, "tnmat", std::nullopt,
                           std::string("./maps"), &copies));
  EXPECT_NE(readBytes(path).find("<value>./maps/oak_1.png</value>"), std::string::npos)
      << "the name of the copy";
}

TEST_F(SceneAssetXmlWriterTest, AFailedSaveKeepsTheOldFile) {
  const std::string path = folder.file("kept.tnmat");
  writeBytes(path, "old");
  // Four saves that must fail: an unknown plugin, a target folder that does not exist, a read-only
  // target, and a target path that is a folder. The content and the folder listing are checked
  // once after all of them.
  EXPECT_FALSE(scene->saveTNmat("/Missing", path, std::nullopt, std::nullopt));
  EXPECT_FALSE(
      scene->saveTNmat("/Wood", folder.file("no/such/folder/x.tnmat"), std::nullopt, std::nullopt));
  // This call replaces all permission bits, leaving only read for the owner. On POSIX systems,
  // renaming a new file over a read-only one is allowed as long as the folder is writable, so the
  // refusal does not come for free from the file system.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_FALSE(scene->saveTNmat("/Wood", path, std::nullopt, std::nullopt))
      << "a read-only file is not replaced";
  std::filesystem::create_directory(folder.file("folder.tnmat"));
  EXPECT_FALSE(scene->saveTNmat("/Wood", folder.file("folder.tnmat"), std::nullopt, std::nullopt));
  EXPECT_EQ(readBytes(path), "old");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no fixed order, so the names are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.tnmat", "kept.tnmat"}))
      << "no new file left behind";
}

// The root element around the assets, as the printer frames a whole document: alone when there is
// none, and around a file long enough to be written in many pieces, whose every asset comes once
// and which reads back and saves again to the same bytes.
TEST_F(SceneAssetXmlWriterTest, TheFileIsFramedByItsRootWhateverItsLength) {
  SceneRef empty(new Scene("empty"));
  const std::string none = folder.file("none.tnopt");
  // Having nothing to write is not an error: the save succeeds and the file holds an empty root
  // followed by a blank line.
  ASSERT_TRUE(empty->saveTNopt(none));
  EXPECT_EQ(readBytes(none), "<tnopt/>\r\n\r\n");

  const int length = 400;
  // Pads the number to four digits, so 7 gives /p0007 and name order equals number order. The
  // number must stay below 10000, or the unsigned count of zeros wraps around.
  auto nameOf = [](int i) {
    std::string digits = std::to_string(i);
    return "/p" + std::string(4 - digits.size(), '0') + digits;
  };
  // Each plugin names the next through mix_map and the last one names nothing, so saving /p0000
  // reaches all 400. The names are set before the plugins they point to exist.
  for (int i = 0; i < length; ++i) {
    std::string made;
    ASSERT_TRUE(scene->createPlugin("TexMix", nameOf(i), made, false, false, true));
    putParam(*scene->getPlugin(nameOf(i)), "mix_map", i + 1 < length ? nameOf(i + 1) : "");
    putParam(*scene->getPlugin(nameOf(i)), "color1", "Color(1, 0.5, " + std::to_string(i) + ")");
  }
  const std::string first = folder.file("long.tnmat");
  ASSERT_TRUE(scene->saveTNmat(nameOf(0), first, std::string("last"), std::nullopt));
  const std::string bytes = readBytes(first);
  // 3 * 65536 is 196608 bytes, about 492 for each of the 400 assets. Lowering the length or
  // shortening the assets can drop the file below this bound. The check also keeps the subtraction
  // of end.size() below from wrapping.
  ASSERT_GT(bytes.size(), 3u * 65536) << "written in several pieces";
  const auto lint = plat::testing::runHostTool({"xmllint", "--noout", first});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(bytes.rfind("<tnmat>\r\n\t<Asset ", 0), 0u);
  const std::string end = "\t</Asset>\r\n</tnmat>\r\n\r\n";
  EXPECT_EQ(bytes.compare(bytes.size() - end.size(), end.size(), end), 0);
  EXPECT_EQ(occurrences(bytes, "<Asset "), static_cast<size_t>(length));
  // With the asset count above, one url per name proves that no asset is missing, repeated or cut
  // where two pieces meet.
  for (int i = 0; i < length; ++i)
    EXPECT_EQ(occurrences(bytes, "url=\"" + nameOf(i) + "\""), 1u) << nameOf(i);

  SceneRef reread(new Scene("reread"));
  std::string mainName;
  ASSERT_TRUE(reread->loadXmlFile(first, mainName, false));
  const std::string second = folder.file("again.tnmat");
  ASSERT_TRUE(reread->saveTNmat(nameOf(0), second, std::string("last"), std::nullopt));
  // A plain comparison in EXPECT_TRUE, so that a failure does not print two texts of this size.
  EXPECT_TRUE(readBytes(second) == bytes) << "saved again from what it reads back";
}

// A chain of plugins, each naming the next, saved on a thread with a small stack (a quarter of a
// Windows host thread's 1 MiB): every plugin is written once, the end of the chain first, without
// a nested call per link.
TEST_F(SceneAssetXmlWriterTest, ALongChainOfReferencesIsSavedOnASmallStack) {
  const int length = 1000;
  auto nameOf = [](int i) {
    std::string digits = std::to_string(i);
    return "/c" + std::string(5 - digits.size(), '0') + digits;
  };
  for (int i = 0; i < length; ++i) {
    Plugin* plugin = scene->newPlugin("TexMix", nameOf(i), "texture", false);
    ASSERT_NE(plugin, nullptr);
    putParam(*plugin, "mix_map", i + 1 < length ? nameOf(i + 1) : std::string());
  }
  // Carries the arguments into the thread and the result out of it. It lives on this function's
  // stack, which is fine because the thread is joined before the function goes on.
  struct Save {
    Scene* scene;
    std::string path;
    bool saved = false;
  } save{scene.get(), folder.file("chain.tnmat")};
  uint64_t thread = 0;
  // The stack is 256 << 10 = 262144 bytes. For a chain of 1000 plugins that leaves about 262 bytes
  // per link, too little for a walk that nests a call at each one.
  ASSERT_TRUE(plat::startThread(
      [](void* arg) -> void* {
        auto* s = static_cast<Save*>(arg);
        s->saved = s->scene->saveTNmat("/c00000", s->path, std::string("preview"), std::nullopt);
        return nullptr;
      },
      &save, 256 << 10, &thread, nullptr));
  // The join must come before saved is read: it ends the thread's writes to the struct and makes
  // them visible here.
  plat::joinThread(thread);
  ASSERT_TRUE(save.saved);
  const std::string bytes = readBytes(save.path);
  EXPECT_EQ(occurrences(bytes, "<Asset "), static_cast<size_t>(length));
  EXPECT_LT(bytes.find("url=\"" + nameOf(length - 1) + "\""),
            bytes.find("url=\"" + nameOf(1) + "\""));
  EXPECT_LT(bytes.find("url=\"" + nameOf(1) + "\""), bytes.find("url=\"" + nameOf(0) + "\""));
  EXPECT_EQ(occurrences(bytes, "<preview>"), 1u);
}

// A material whose references run through a chain named against them, a cycle that leads back to
// the material, and a diamond whose foot names a link of the chain: the file holds the bytes the
// walk at every plugin gives (fixtures/xml/linked.tnmat), each dependency before the plugin that
// reaches it, the least name first among those not written yet.
TEST(SceneAssetXmlWriterWalk, LinkedPluginsAreSavedToTheReferenceBytes) {
  SceneRef scene(new Scene("linked"));
  // Following the model below, the order is c0, c1, c2, c3, then bottom, l, r, top, then y, x, a,
  // and /Root last. In the ring, /Ring/a is taken up first by name but written after x and y,
  // which it reaches. /Unreached names /Root but nothing names it, so it must not appear in the
  // file.
  const std::pair<const char*, const char*> links[] = {
      {"/Root", "List(/Chain/c3,/Ring/x,/Diamond/top)"},
      {"/Chain/c3", "List(/Chain/c2)"},
      {"/Chain/c2", "List(/Chain/c1)"},
      {"/Chain/c1", "List(/Chain/c0)"},
      {"/Chain/c0", "List()"},
      {"/Ring/x", "List(/Ring/y)"},
      {"/Ring/y", "List(/Ring/a)"},
      {"/Ring/a", "List(/Ring/x,/Root)"},
      {"/Diamond/top", "List(/Diamond/r,/Diamond/l)"},
      {"/Diamond/l", "List(/Diamond/bottom)"},
      {"/Diamond/r", "List(/Diamond/bottom)"},
      {"/Diamond/bottom", "List(/Chain/c1)"},
      {"/Unreached", "List(/Root)"}};
  for (const auto& [name, list] : links) {
    ASSERT_NE(scene->newPlugin("MtlMulti", name, "material", false), nullptr) << name;
    ASSERT_TRUE(scene->setParam(name, "mtls_list", list)) << name;
  }
  plat::testing::ScopedTempFolder folder{"scene-writer-linked"};
  const std::string path = folder.file("linked.tnmat");
  ASSERT_TRUE(scene->saveTNmat("/Root", path, std::string("swatch"), std::nullopt));
  // The comparison covers formatting as well as order, so any change to how the writer prints also
  // needs a new fixture. The fixture must keep its CR LF line ends.
  EXPECT_EQ(readBytes(path), readBytes(xmlFixturePath("linked.tnmat")));
}

// The order of the assets, as a model of the walk: at every plugin, each plugin it reaches
// (directly or not) and not written yet, in name order, written in turn with its own
// dependencies first; then the plugin itself.
struct WriteModel {
  // Needs an entry for each plugin that is named anywhere, even one without references, because
  // reach() looks names up with at(), which throws when there is none.
  std::map<std::string, std::vector<std::string>> references;
  std::set<std::string> written;
  std::vector<std::string> order;

  // Collects all that can be reached from a plugin, itself included, with an explicit stack and a
  // seen set, so cycles end. The sorted set gives write() the names in order.
  std::set<std::string> reach(const std::string& from) const {
    std::set<std::string> seen{from};
    std::vector<std::string> next{from};
    while (!next.empty()) {
      const std::string name = next.back();
      next.pop_back();
      for (const auto& target : references.at(name))
        if (seen.insert(target).second) next.push_back(target);
    }
    return seen;
  }
  void write(const std::string& name) {
    // Marking on entry, before the dependencies, is what stops cycles. With x and y naming each
    // other, write(x) marks x and calls write(y); y finds x already marked and is put in the order
    // first, then x follows.
    if (!written.insert(name).second) return;
    for (const auto& dependency : reach(name)) write(dependency);
    order.push_back(name);
  }
};

std::vector<std::string> assetUrls(const std::string& bytes) {
  std::vector<std::string> urls;
  // Relies on the writer putting renderer before url. A parameter text cannot imitate the marker,
  // since the writer escapes its angle bracket.
  const std::string marker = "<Asset renderer=\"tarn\" url=\"";
  for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    urls.push_back(bytes.substr(start, bytes.find('"', start) - start));
  }
  return urls;
}

// Random reference graphs, small ones and ones built around long chains whose names run with or
// against the references (where the walk of a plugin's reach costs most), saved from a random
// plugin: the assets come in the model's order.
TEST(SceneAssetXmlWriterWalk, RandomReferenceGraphsFollowTheModel) {
  // A fixed seed makes a failing round repeatable. The generator's numbers are set by the C++
  // standard but the result of std::shuffle is not, so another standard library may build other
  // graphs.
  std::mt19937 random(2718);
  plat::testing::ScopedTempFolder folder{"scene-writer-random"};
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SceneRef scene(new Scene("random"));
    WriteModel model;
    // Odd rounds build chains of 40 to 99 plugins, even rounds small graphs of 3 to 14.
    const bool chained = round % 2 == 1;
    const int count =
        chained ? 40 + static_cast<int>(random() % 60) : 3 + static_cast<int>(random() % 12);
    std::vector<int> rank(count);
    for (int i = 0; i < count; ++i) rank[i] = i;
    std::shuffle(rank.begin(), rank.end(), random);
    // rank[i] is the number in plugin i's name. Chained rounds replace the shuffled order: one
    // half sorts upwards, so /m000 names /m001, the other downwards, so with 40 plugins /m039
    // names /m038. Small graphs keep the shuffle.
    if (chained && round % 4 == 1) std::sort(rank.begin(), rank.end());
    if (chained && round % 4 == 3) std::sort(rank.rbegin(), rank.rend());
    auto nameOf = [&rank](int i) {
      const std::string digits = std::to_string(rank[i]);
      return "/m" + std::string(3 - digits.size(), '0') + digits;
    };
    // Gives each name an entry, if only an empty one, before links are drawn.
    for (int i = 0; i < count; ++i) model.references[nameOf(i)];
    for (int i = 0; i < count; ++i) {
      std::vector<std::string>& items = model.references[nameOf(i)];
      if (chained && i + 1 < count) items.push_back(nameOf(i + 1));
      const int links = static_cast<int>(random() % (chained ? 2 : 4));
      for (int l = 0; l < links; ++l) {
        // The target may be the plugin itself or an earlier one, which is how self references and
        // cycles arise. A name already in the list is not added twice.
        const std::string target = nameOf(static_cast<int>(random() % count));
        if (std::find(items.begin(), items.end(), target) == items.end()) items.push_back(target);
      }
      std::string list;
      for (const auto& item : items) list += (list.empty() ? "" : ",") + item;
      ASSERT_NE(scene->newPlugin("MtlMulti", nameOf(i), "material", false), nullptr);
      ASSERT_TRUE(scene->setParam(nameOf(i), "mtls_list", "List(" + list + ")"));
    }
    // The start of a chain reaches all plugins of the round. In small graphs some may stay
    // unreached, and then neither the file nor the model may list them.
    const std::string root = nameOf(chained ? 0 : static_cast<int>(random() % count));
    const std::string path = folder.file("random.tnmat");
    ASSERT_TRUE(scene->saveTNmat(root, path, std::nullopt, std::nullopt));
    model.write(root);
    ASSERT_EQ(assetUrls(readBytes(path)), model.order) << "from " << root;
  }
}

TEST_F(SceneAssetXmlWriterTest, TnoptHoldsTheSettingsTypesInOrder) {
  // Only the first entry spells out std::tuple, which fixes the element type; the braced ones
  // convert to it. Names and creation order run against the expected file order on purpose, so
  // that neither can produce it by chance.
  for (const auto& [className, name, type] :
       {std::tuple("SettingsTFBChannels", "/A", "render_channel"),
        {"SettingsImageFilter", "/B", "image_filter"},
        {"SettingsGI", "/C", "settings"},
        {"SettingsDMCGI", "/D", "settings"}}) {
    std::string made;
    ASSERT_TRUE(scene->createPlugin(className, name, made, false, false, false)) << className;
    EXPECT_EQ(scene->getPlugin(made)->type(), type);
  }
  const std::string path = folder.file("settings.tnopt");
  ASSERT_TRUE(scene->saveTNopt(path));
  const std::string bytes = readBytes(path);
  EXPECT_EQ(bytes.rfind("<tnopt>", 0), 0u);
  // The scene still holds the wood material from SetUp, so a count of four shows that it was left
  // out.
  EXPECT_EQ(occurrences(bytes, "<Asset "), 4u) << "no material";
  // The expected order is C, D, B, A: both settings plugins, then the image filter, then the
  // render channel.
  EXPECT_LT(bytes.find("url=\"/C\""), bytes.find("url=\"/D\""));
  EXPECT_LT(bytes.find("url=\"/D\""), bytes.find("url=\"/B\""));
  EXPECT_LT(bytes.find("url=\"/B\""), bytes.find("url=\"/A\""));
}

TEST(SceneSplitNumberTexts, SixSignificantDigits) {
  EXPECT_EQ(splitNumberTexts("Vector(0.1234567, 2, 3)"),
            (std::vector<std::string>{"0.123457", "2", "3"}));
  // Words and brackets are skipped and numbers are reprinted as printf's %g would: 1e-7 becomes
  // 1e-07, and 1234567, with more than six digits, becomes 1.23457e+06. The sign of -0 stays, x
  // and the empty item after the last comma give nothing, and 5abc gives its leading 5.
  EXPECT_EQ(splitNumberTexts("Matrix(Vector(1e-7, -0, x), Vector(1234567, 5abc,))"),
            (std::vector<std::string>{"1e-07", "-0", "1.23457e+06", "5"}));
  EXPECT_TRUE(splitNumberTexts("List(a,b)").empty());
}

}  // namespace
}  // namespace TarnCef

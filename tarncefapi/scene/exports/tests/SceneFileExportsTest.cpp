// File exports of the C interface against real files: tnmat saving with maps and loading with the
// file's folder as a search folder, tnopt round trips, the referenced files, the search for moved
// files, and packing with the outside archiver.
#include "ExportTestHelpers.h"

#include "RecordingHostEvents.h"

#include "plat/Process.h"
#include "plat/testing/ScopedTempFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TarnCef::testing {
namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since an output stream opened in a folder that does
// not exist fails silently. The stream is a temporary, so the file is flushed and closed when the
// statement ends and callers can hand the path on at once. An existing file is overwritten.
void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The file name of a path with either separator.
std::string fileNameOf(const std::string& path) {
  // Split by hand because std::filesystem on Linux does not treat a backslash as a separator: for
  // C:\old place\brick.png it would return the whole text, while this gives brick.png. A path
  // without a separator comes back whole.
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A failed read is reported with the key but does not stop the test, because ASSERT macros cannot
// be used in a function that returns a value.
std::string paramOf(TarnCefPlugin* plugin, const char* key) {
  auto value = newString();
  EXPECT_TRUE(TarnCef_pluginGetParam(plugin, key, value.get())) << key;
  return textOf(value);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own temporary
// folder and cannot see the files of another.
class SceneFileExports : public SceneExportSceneTest {
 protected:
  // A material whose bitmap names a picture that exists.
  TarnCefPlugin* materialWithBitmap(const std::string& picture) {
    // The picture has to be on disk before the tests use it: saving copies it, and the list of
    // referenced files leaves out paths that do not exist.
    writeFile(picture, "picture");
    newPlugin("/m", "MtlSingleBRDF");
    TarnCefPlugin* bitmap = newPlugin("/m/bitmap", "TexBitmap");
    EXPECT_TRUE(TarnCef_pluginSetParam(scene, bitmap, "file", picture.c_str()));
    // Links the bitmap into the material through its /m/TarnBRDF plugin, which is looked up rather
    // than created here, so /m must be made first. Through this link, saving /m alone also takes
    // /m/bitmap along.
    EXPECT_TRUE(TarnCef_pluginSetParam(scene, TarnCef_sceneGetPlugin(scene, "/m/TarnBRDF"),
                                       "bump_map", "/m/bitmap"));
    return bitmap;
  }

  plat::testing::ScopedTempFolder folder{"exports-files"};
};

TEST_F(SceneFileExports, TnmatWithMapsSavedAndLoadedIntoAnotherScene) {
  materialWithBitmap(folder.file("pictures/wood.png"));
  const std::string tnmat = folder.file("out/m.tnmat");
  // Only the out folder is made here; the maps folder inside it is left to the save.
  fs::create_directories(folder.file("out"));
  ASSERT_TRUE(TarnCef_sceneSaveTNmat(scene, "/m", tnmat.c_str()));
  EXPECT_TRUE(fs::exists(folder.file("out/maps/wood.png"))) << "the picture is copied beside it";
  EXPECT_FALSE(TarnCef_sceneSaveTNmat(scene, "/missing", folder.file("out/x.tnmat").c_str()));

  // The second scene needs a name of its own beside the fixture's scene. It starts without /m, so
  // the loaded material can keep its name.
  TarnCefScene* other = TarnCef_sceneNew((sceneName + ".other").c_str(), 0);
  ASSERT_NE(other, nullptr);
  TarnCefPlugin* main = TarnCef_sceneLoadXmlFromFile(other, tnmat.c_str());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(pluginName(main), "/m");
  TarnCefPlugin* bitmap = TarnCef_sceneGetPlugin(other, "/m/bitmap");
  ASSERT_NE(bitmap, nullptr);
  const std::string file = paramOf(bitmap, "file");
  EXPECT_EQ(fileNameOf(file), "wood.png");
  EXPECT_TRUE(TarnCef_utilsFileExists(file.c_str())) << file << " is the copy in maps";
  // The file's folder became a search folder: a picture there is found by its name alone.
  writeFile(folder.file("out/stone.png"), "picture");
  // The folder asked for does not exist and the test adds no search path to this scene, so only
  // the folder remembered from the load can lead to the picture.
  auto found = newString();
  TarnCef_sceneFindFile(other, "Z:\\elsewhere\\stone.png", found.get());
  EXPECT_EQ(fileNameOf(textOf(found)), "stone.png");
  EXPECT_TRUE(TarnCef_utilsFileExists(textOf(found).c_str())) << textOf(found);
  TarnCef_sceneDelete(other);
}

TEST_F(SceneFileExports, UpdatesOfAMaterialKeepItsRecord) {
  TarnCefPlugin* light = newPlugin("/light", "LightRect");
  const std::string tnmat = folder.file("light.tnmat");
  ASSERT_TRUE(TarnCef_sceneSaveTNmat(scene, "/light", tnmat.c_str()));
  // Moves the value away from the saved 30, so that the update has something to restore. The
  // update must return the same pointer, which shows that it changed the plugin in place.
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, light, "intensity", "99"));
  EXPECT_EQ(TarnCef_sceneUpdateXmlFromFile(scene, tnmat.c_str()), light);
  EXPECT_EQ(paramOf(light, "intensity"), "30");
  std::ostringstream xml;
  xml << std::ifstream(tnmat).rdbuf();
  // The value is moved away again before the update from text; otherwise the 30 left by the update
  // from the file would let this check pass without any work done.
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, light, "intensity", "98"));
  EXPECT_EQ(TarnCef_sceneUpdateXml(scene, xml.str().c_str()), light);
  EXPECT_EQ(paramOf(light, "intensity"), "30");
  TarnCefPlugin* copy = TarnCef_sceneLoadXml(scene, xml.str().c_str(), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, light) << "a load creates: the name is taken, so the copy gets another";
  // XML that breaks off and a file that does not exist both give null instead of a plugin.
  EXPECT_EQ(TarnCef_sceneLoadXml(scene, "<tnmat><Asset", 0), nullptr);
  EXPECT_EQ(TarnCef_sceneLoadXmlFromFile(scene, folder.file("missing.tnmat").c_str()), nullptr);
}

TEST_F(SceneFileExports, TnoptRoundTripAndABrokenFileLeavesTheSettings) {
  TarnCefPlugin* output = newPlugin("/SettingsOutput", "SettingsOutput");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, output, "img_width", "1024"));
  const std::string tnopt = folder.file("render.tnopt");
  ASSERT_TRUE(TarnCef_sceneSaveTNopt(scene, tnopt.c_str()));
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, output, "img_width", "640"));
  ASSERT_TRUE(TarnCef_sceneLoadTNopt(scene, tnopt.c_str()));
  // Looked up by name again after the load, so the test does not depend on the load keeping the
  // same plugin object. The value goes from 1024 when saved to 640 and back to 1024.
  TarnCefPlugin* loaded = TarnCef_sceneGetPlugin(scene, "/SettingsOutput");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(paramOf(loaded, "img_width"), "1024");

  const std::string broken = folder.file("broken.tnopt");
  std::ostringstream text;
  text << std::ifstream(tnopt).rdbuf();
  // Half of a good file starts correctly and then breaks off. The load must report failure and
  // still leave the settings plugin with its 1024.
  writeFile(broken, text.str().substr(0, text.str().size() / 2));
  EXPECT_FALSE(TarnCef_sceneLoadTNopt(scene, broken.c_str()));
  loaded = TarnCef_sceneGetPlugin(scene, "/SettingsOutput");
  ASSERT_NE(loaded, nullptr) << "the settings stay";
  EXPECT_EQ(paramOf(loaded, "img_width"), "1024");
}

TEST_F(SceneFileExports, ReferencedFilesReplaceTheListSorted) {
  materialWithBitmap(folder.file("b.png"));
  TarnCefPlugin* second = newPlugin("/second", "TexBitmap");
  writeFile(folder.file("a.png"), "picture");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, second, "file", folder.file("a.png").c_str()));
  TarnCefPlugin* missing = newPlugin("/missing", "TexBitmap");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, missing, "file", folder.file("gone.png").c_str()));
  // The list starts with an entry so that appending would show. b.png enters the scene before
  // a.png, which makes the sorted order visible, and gone.png is never written, so it must not be
  // listed.
  auto list = newList({"replaced"});
  TarnCef_sceneFindFiles(scene, list.get());
  EXPECT_EQ(itemsOf(list), (std::vector<std::string>{folder.file("a.png"), folder.file("b.png")}));
  TarnCef_sceneFindFiles(scene, nullptr);
}

TEST_F(SceneFileExports, SearchForFilesPointsValuesAtTheFilesFoundAndTellsTheHost) {
  TarnCefPlugin* bitmap = newPlugin("/bitmap", "TexBitmap");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, bitmap, "file", "C:\\old place\\brick.png"));
  writeFile(folder.file("textures/walls/brick.png"), "picture");
  TarnCef_sceneAddSearchPath(scene, folder.path().c_str());
  // Recording starts after the value and the search path are set, so only what the two searches
  // send is counted. The first search changes nothing and the second changes one value, hence
  // exactly one event.
  ScopedRecordingHostEvents events;
  TarnCef_sceneSearchForFiles(scene, 1);
  EXPECT_EQ(paramOf(bitmap, "file"), "C:\\old place\\brick.png") << "one level is not enough";
  // The picture lies two folders below the search path, in textures/walls, so a depth of 3 reaches
  // it where 1 did not.
  TarnCef_sceneSearchForFiles(scene, 3);
  const std::string found = paramOf(bitmap, "file");
  EXPECT_NE(found, "C:\\old place\\brick.png");
  EXPECT_EQ(fileNameOf(found), "brick.png");
  EXPECT_TRUE(TarnCef_utilsFileExists(found.c_str())) << found;
  EXPECT_EQ(events.sink.eventsNamed("pluginUpdated").size(), 1u);
  TarnCef_sceneClearSearchPaths(scene);
  TarnCef_sceneSearchForFiles(nullptr, 3);
}

// The archive's names, as Debian's unzip lists them.
std::vector<std::string> zipListing(const std::string& zip) {
  plat::SpawnOptions options;
  options.captureOutput = true;
  plat::ChildProcess child;
  std::vector<std::string> names;
  // If unzip cannot be started the list stays empty, and the comparison in the calling test then
  // fails.
  if (!plat::spawnProcess({"unzip", "-Z1", zip}, options, child)) return names;
  int exitCode = -1;
  plat::waitProcess(child, 60000, &exitCode);
  std::istringstream lines(child.output());
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  // Sorted so that the expected names do not depend on the order in which the archiver stored
  // them.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SceneFileExports, PackingTheReferencedFilesAndTheSceneFile) {
  materialWithBitmap(folder.file("wood.png"));
  writeFile(folder.file("scene.skp"), "scene");
  const std::string zip = folder.file("packed");
  // Without a list of files, the scene's referenced pictures are packed together with the scene
  // file. The target is given as packed and the archive appears as packed.zip; the entries are
  // bare file names without folders.
  TarnCef_scenePackScene(scene, "7z", zip.c_str(), folder.file("scene.skp").c_str(), nullptr);
  EXPECT_EQ(zipListing(zip + ".zip"), (std::vector<std::string>{"scene.skp", "wood.png"}));

  writeFile(folder.file("other.txt"), "text");
  auto files = newList({folder.file("other.txt")});
  // A list that is handed over replaces the search for references: wood.png is still used by the
  // scene but must not be in this archive.
  TarnCef_scenePackScene(scene, "7z", folder.file("listed.zip").c_str(), "", files.get());
  EXPECT_EQ(zipListing(folder.file("listed.zip")), std::vector<std::string>{"other.txt"});

  TarnCef_scenePackScene(scene, "7z", folder.file("none.zip").c_str(), nullptr, nullptr);
  EXPECT_FALSE(fs::exists(folder.file("none.zip"))) << "a null scene file is refused";
}

}  // namespace
}  // namespace TarnCef::testing

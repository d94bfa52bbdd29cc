// The files a scene's plugins name: resolving one file through the search folders and the cache of
// answers, pointing the file values of the whole scene at the files found, and the path helpers
// behind them.
#include "scene/Scene.h"

#include "scene/FileHelpers.h"
#include "scene/FullPathName.h"

#include "AssetTestFiles.h"
#include "RecordingHostEvents.h"
#include "SceneTestHelpers.h"

#include "plat/Env.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace TarnCef {
namespace {

using testing::putParam;
using testing::putUserData;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;
using testing::writeBytes;

// Checks how a lost file is found again by its file name, and the path and folder helpers used
// around that. The fixture puts one tex.png two levels down in a temporary folder, and tests add
// search folders to a scene before asking for a path that does not exist. Each scene remembers its
// answers, hits and misses alike, so the order of lookups within a test matters. The later tests
// call the helpers directly, without a scene.
class SceneFileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.file("search/sub"));
    writeBytes(folder.file("search/sub/tex.png"), "png");
  }

  // The file a resolution names, as a host path.
  static std::string hostFile(const std::string& resolved) { return plat::toHostPath(resolved); }

  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-search"};
  // The folder "C:/old" plays no part in the match: the lookups find tex.png by its last component
  // alone.
  const std::string missing = "C:/old/tex.png";
  SceneRef scene{new Scene("search")};
};

TEST_F(SceneFileSearchTest, ASubfolderIsSearchedFromDepthTwo) {
  SceneRef shallow(new Scene("depth-1"));
  shallow->addSearchPath(folder.file("search"));
  std::string out;
  // Depth 1 looks in the search folder itself, where there is no tex.png; depth 2 also reaches
  // "sub".
  EXPECT_FALSE(shallow->findFile(missing, out, 1));
  EXPECT_EQ(out, missing) << "a miss answers with the path itself";

  // Misses are cached, so the deeper search needs a scene that was never asked.
  SceneRef deep(new Scene("depth-2"));
  deep->addSearchPath(folder.file("search"));
  ASSERT_TRUE(deep->findFile(missing, out, 2));
  EXPECT_EQ(hostFile(out), folder.file("search/sub/tex.png"));
  std::string again;
  // Depth 1 could not reach "sub" by searching, so success here shows that the answer came from
  // the cache.
  EXPECT_TRUE(deep->findFile(missing, again, 1)) << "the cached answer, whatever the depth";
  EXPECT_EQ(again, out);
}

TEST_F(SceneFileSearchTest, AMissStaysAMissUntilTheSearchFoldersAreCleared) {
  scene->addSearchPath(folder.file("search"));
  std::string out;
  EXPECT_FALSE(scene->findFile(missing, out, 1));
  writeBytes(folder.file("search/tex.png"), "png");
  EXPECT_FALSE(scene->findFile(missing, out, 1)) << "not searched again";
  EXPECT_EQ(out, missing);

  // The remembered miss no longer stands after this. The folder is added again before the next
  // lookup, which then finds the file written above.
  scene->clearSearchPaths();
  scene->addSearchPath(folder.file("search"));
  ASSERT_TRUE(scene->findFile(missing, out, 1));
  EXPECT_EQ(hostFile(out), folder.file("search/tex.png"));

  std::filesystem::remove(folder.file("search/tex.png"));
  std::string gone;
  // A remembered hit is checked against the disk: the result is false once the file is removed,
  // yet the path handed back is still the remembered one.
  EXPECT_FALSE(scene->findFile(missing, gone, 1)) << "the cached file is gone";
  EXPECT_EQ(gone, out);

  std::string untouched = "untouched";
  // An empty path differs from a miss: the output is not written at all, so callers must not
  // expect it to be set.
  EXPECT_FALSE(scene->findFile("", untouched, 1));
  EXPECT_EQ(untouched, "untouched");
  // A path that opens is returned exactly as given, without going through the search folders.
  EXPECT_TRUE(scene->findFile(folder.file("search/sub/tex.png"), out, 1)) << "a file that opens";
  EXPECT_EQ(out, folder.file("search/sub/tex.png"));
}

TEST_F(SceneFileSearchTest, FindFileTakesTheFirstFolderSearchForFilesTheLast) {
  for (const char* name : {"a", "b"}) {
    std::filesystem::create_directory(folder.file(name));
    writeBytes(folder.file(std::string(name) + "/x.png"), name);
    scene->addSearchPath(folder.file(name));
  }
  std::string out;
  ASSERT_TRUE(scene->findFile("C:/elsewhere/x.png", out, 1));
  EXPECT_EQ(hostFile(out), folder.file("a/x.png"));

  // The parent carries no file value, so an event naming "/m" can only stem from its child.
  ASSERT_NE(scene->newPlugin("TexBitmap", "/m", "texture", false), nullptr);
  Plugin* bitmap = scene->newPlugin("TexBitmap", "/m/bitmap", "texture", false);
  putParam(*bitmap, "file", "C:\\elsewhere\\x.png");
  // The value names a file that the search could find, but the parameter is not a file parameter,
  // so it has to survive unchanged.
  putParam(*bitmap, "uvwgen", "x.png");
  putUserData(*bitmap, "source_path", "D:/y/x.png");
  Plugin* other = scene->newPlugin("TexBitmap", "/other", "texture", false);
  // No search folder holds unknown.png. The value must stay as it is, and "/other" must not appear
  // among the events.
  putParam(*other, "file", "C:/elsewhere/unknown.png");

  ScopedRecordingHostEvents events;
  scene->searchForFiles(1, true);
  EXPECT_EQ(hostFile(testing::paramOf(*scene, "/m/bitmap", "file")), folder.file("b/x.png"));
  std::string source;
  EXPECT_TRUE(scene->getUserData("/m/bitmap", "source_path", source));
  EXPECT_EQ(hostFile(source), folder.file("b/x.png"));
  EXPECT_EQ(testing::paramOf(*scene, "/m/bitmap", "uvwgen"), "x.png") << "not a file value";
  EXPECT_EQ(testing::paramOf(*scene, "/other", "file"), "C:/elsewhere/unknown.png");
  // Two values of "/m/bitmap" changed, the parameter and the user data, but they are reported as
  // one event.
  EXPECT_EQ(events.sink.events(), (std::vector<RecordedEvent>{{"pluginUpdated", {"/m"}, false}}))
      << "a child's change reports its top-level plugin";

  events.sink.clear();
  scene->searchForFiles(1, false);
  EXPECT_TRUE(events.sink.events().empty());
}

TEST(SceneFullPathName, WindowsRulesAgainstABaseFolder) {
  // Traced examples: "../../../x.png" from "C:\mats" stops at the drive root and gives "C:\x.png".
  // "C:rel.png" uses the base because the drives agree, whereas "D:rel.png" ignores it and starts
  // at "D:\". A ".." cannot climb out of a network share, and an empty path stays empty.
  const struct {
    const char* path;
    const char* base;
    const char* full;
  } cases[] = {
      {"maps/wood.png", "C:\\mats", "C:\\mats\\maps\\wood.png"},
      {"./maps//wood.png", "C:\\mats\\", "C:\\mats\\maps\\wood.png"},
      {"../shared/x.png", "C:\\mats\\a", "C:\\mats\\shared\\x.png"},
      {"../../../x.png", "C:\\mats", "C:\\x.png"},
      {"C:/a/../b/./c.png", "D:\\x", "C:\\b\\c.png"},
      {"\\tex\\a.png", "C:\\mats", "C:\\tex\\a.png"},
      {"/tex/a.png", "\\host\\folder", "\\tex\\a.png"},
      {"C:rel.png", "C:\\mats", "C:\\mats\\rel.png"},
      {"D:rel.png", "C:\\mats", "D:\\rel.png"},
      {"\\\\server\\share\\..\\x.png", "C:\\mats", "\\\\server\\share\\x.png"},
      {"a\\", "C:\\mats", "C:\\mats\\a\\"},
      {"C:", "C:\\mats", "C:\\mats"},
      {"", "C:\\mats", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fullPathName(c.path, c.base), c.full) << c.path;
    // A path with a root of its own needs no base folder.
    if (hasOwnRoot(c.path)) {
      EXPECT_EQ(fullPathName(c.path, ""), c.full) << c.path;
    }
  }
  for (const char* own : {"C:\\a", "c:/a", "\\\\server\\share\\x", "//server/share"})
    EXPECT_TRUE(hasOwnRoot(own)) << own;
  // A leading slash alone still lacks a drive, and "C:a" still lacks a folder, so these need a
  // base.
  for (const char* relative : {"a\\b", "\\a", "/a", "C:", "C:a", ""})
    EXPECT_FALSE(hasOwnRoot(relative)) << relative;
}

TEST(SceneFileHelpers, CreateDirectoryPathAndTheTemporaryFolder) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-helpers"};
  EXPECT_TRUE(createDirectoryPath(folder.file("a/b/c")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("a/b/c")));
  EXPECT_TRUE(createDirectoryPath(folder.file("a/b"))) << "an existing folder";
  // A drive path is created below the scoped machine root, as the next check shows through
  // hostPath.
  EXPECT_TRUE(createDirectoryPath("C:/Program Files/Tarn/maps"));
  EXPECT_TRUE(std::filesystem::is_directory(root.hostPath("C:\\Program Files\\Tarn\\maps")));
  EXPECT_FALSE(createDirectoryPath("relative/path"));
  writeBytes(folder.file("file"), "x");
  EXPECT_FALSE(createDirectoryPath(folder.file("file/below"))) << "a file on the way";

  const struct {
    const char* tmp;
    const char* temp;
    const char* profile;
    // A string rather than a literal because the last row is computed; it is evaluated before the
    // loop changes the environment.
    std::string expected;
  } cases[] = {
      {"C:\\tmp", "C:\\temp", "C:\\Users\\u", "C:\\tmp"},
      {"", "C:\\temp", "C:\\Users\\u", "C:\\temp"},
      {"", "", "C:\\Users\\u", "C:\\Users\\u"},
      {"", "", "", plat::tempFolder()},
  };
  const char* const names[] = {"TMP", "TEMP", "USERPROFILE"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) saved[i] = plat::getEnv(names[i]);
  // TMP wins over TEMP, and TEMP over USERPROFILE. An empty value counts as missing, so the second
  // row falls through to "C:\temp".
  for (const auto& c : cases) {
    plat::setEnv("TMP", c.tmp);
    plat::setEnv("TEMP", c.temp);
    plat::setEnv("USERPROFILE", c.profile);
    std::string out;
    EXPECT_TRUE(tempFolder(out));
    EXPECT_EQ(out, c.expected) << c.tmp << "|" << c.temp << "|" << c.profile;
  }
  // The environment belongs to the whole process, so later tests would see the changes. The loop
  // uses EXPECT rather than ASSERT, so a failed row still reaches this line.
  for (int i = 0; i < 3; ++i) plat::setEnv(names[i], saved[i].value_or(""));
}

}  // namespace
}  // namespace TarnCef

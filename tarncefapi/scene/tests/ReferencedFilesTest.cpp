// The files a scene refers to: the existing ones listed, packed with the scene file into a zip
// archive by the archiver program (Debian's 7z here, listed again with unzip), and copied into a
// "maps" folder beside a saved material.
#include "scene/FileHelpers.h"
#include "scene/Scene.h"

#include "AssetTestFiles.h"
#include "SceneTestHelpers.h"

#include "plat/Env.h"
#include "plat/Paths.h"
#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace TarnCef {
namespace {

using testing::occurrences;
using testing::putParam;
using testing::readBytes;
using testing::writeBytes;

// The names an archive holds, sorted.
std::vector<std::string> archiveNames(const std::string& zip) {
  const auto listing = plat::testing::runHostTool({"unzip", "-Z1", zip});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  std::vector<std::string> names;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the step in a child process whose files may grow to `limit` bytes at most (a full disk
// for the files it writes): 0 when the step returned false, 1 when it returned true, another code
// when the child could not run it.
int exitOfStepUnderFileSizeLimit(rlim_t limit, const std::function<bool()>& step) {
  const pid_t child = ::fork();
  if (child == -1) return -1;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit current {};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &current) != 0) ::_exit(99);
    ::_exit(step() ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SceneReferencedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"a", "b", "out", "tmp", "search"})
      std::filesystem::create_directory(folder.file(sub));
    writeBytes(folder.file("a/diffuse.png"), "A");
    writeBytes(folder.file("b/diffuse.png"), "B");
    writeBytes(folder.file("b/bump.png"), "bump");
    writeBytes(folder.file("search/found.png"), "found");
    writeBytes(folder.file("scene.skp"), "scene");
    savedTmp = plat::getEnv("TMP");
    plat::setEnv("TMP", folder.file("tmp"));
  }
  void TearDown() override { plat::setEnv("TMP", savedTmp.value_or("")); }

  Plugin* bitmap(const std::string& name, const std::string& file) {
    Plugin* plugin = scene->newPlugin("TexBitmap", name, "texture", false);
    EXPECT_NE(plugin, nullptr) << name;
    putParam(*plugin, "file", file);
    return plugin;
  }

  // A material whose two bitmaps are both called diffuse.png, a bump map, a string value naming
  // the same file again, a missing file and one that a search folder finds.
  void buildMaterial() {
    Plugin* mat = scene->newPlugin("MtlMulti", "/mat", "material", false);
    putParam(*mat, "mtls_list", "List(/mat/t1,/mat/t2,/mat/mix)");
    bitmap("/mat/t1", folder.file("a/diffuse.png"));
    bitmap("/mat/t2", folder.file("b/diffuse.png"));
    Plugin* mix = scene->newPlugin("TexMix", "/mat/mix", "texture", false);
    putParam(*mix, "note", folder.file("a/diffuse.png"));
    putParam(*mix, "extra_file", "C:/gone/found.png");
    putParam(*mix, "mix_map", "/mat/missing");
    bitmap("/mat/missing", folder.file("nothing.png"));
    bitmap("/elsewhere", folder.file("b/bump.png"));
    scene->addSearchPath(folder.file("search"));
  }

  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-files"};
  std::optional<std::string> savedTmp;
  SceneRef scene{new Scene("files")};
};

TEST_F(SceneReferencedFilesTest, ExistingFilesOfAPluginOrOfTheScene) {
  buildMaterial();
  std::vector<std::string> files{"stale"};
  scene->collectExistingFiles(files, std::string("/mat"));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], folder.file("a/diffuse.png")) << "named twice, listed once";
  EXPECT_EQ(files[1], folder.file("b/diffuse.png"));
  EXPECT_EQ(plat::toHostPath(files[2]), folder.file("search/found.png"))
      << "through a search folder";

  scene->collectExistingFiles(files, std::nullopt);
  EXPECT_EQ(files.size(), 4u) << "with the bump map of a plugin outside the material";
  std::set<std::string> values;
  scene->collectStringValues(values, std::string("/mat/missing"));
  EXPECT_EQ(values, (std::set<std::string>{folder.file("nothing.png")}));
}

TEST_F(SceneReferencedFilesTest, PackingArchivesTheFilesAndTheSceneFile) {
  buildMaterial();
  // The archiver refuses two files of one name.
  ASSERT_TRUE(scene->deletePlugin("/mat/t2", false, true, false));
  // An archive left where a fixed temporary name would have put it: packing must not add to it.
  const auto stale = plat::testing::runHostTool(
      {"7z", "a", "-tzip", folder.file("tmp/scene.zip"), folder.file("b/bump.png")});
  ASSERT_EQ(stale.exitCode, 0) << stale.out;
  writeBytes(folder.file("out/scene.zip"), "an older archive");

  ASSERT_TRUE(scene->packScene("7z", folder.file("out/scene"), folder.file("scene.skp"), nullptr));
  EXPECT_EQ(archiveNames(folder.file("out/scene.zip")),
            (std::vector<std::string>{"bump.png", "diffuse.png", "found.png", "scene.skp"}))
      << "every existing file of the scene, the scene file, and nothing else";
  EXPECT_EQ(archiveNames(folder.file("tmp/scene.zip")), std::vector<std::string>{"bump.png"})
      << "the planted archive is not ours";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("tmp")))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"scene.zip"}) << "our temporary folder is gone";

  const std::vector<std::string> list{folder.file("b/bump.png")};
  ASSERT_TRUE(scene->packScene("7z", folder.file("out/list.ZIP"), "", &list));
  EXPECT_EQ(archiveNames(folder.file("out/list.ZIP.zip")), std::vector<std::string>{"bump.png"})
      << "the list given, and .zip after an extension that is not exactly .zip";
}

TEST_F(SceneReferencedFilesTest, PackingThatFailsLeavesNoArchive) {
  buildMaterial();
  const struct {
    const char* name;
    std::string archiver;
    std::string zip;
  } cases[] = {
      {"no archiver", "", folder.file("out/x.zip")},
      {"no zip path", "7z", ""},
      {"an archiver that cannot be started", folder.file("no-such-archiver"),
       folder.file("out/x.zip")},
      {"an archiver that fails", "false", folder.file("out/x.zip")},
      {"two files of one name, which 7z refuses", "7z", folder.file("out/x.zip")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(scene->packScene(c.archiver, c.zip, folder.file("scene.skp"), nullptr)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/x.zip"))) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("tmp")));
}

TEST_F(SceneReferencedFilesTest, SavingWithMapsKeepsFilesOfTheSameNameApart) {
  buildMaterial();
  const std::string saved = folder.file("out/mat.tnmat");
  ASSERT_TRUE(scene->saveTNmatWithMaps("/mat", saved, std::nullopt));
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse.png")), "A");
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse_1.png")), "B");
  EXPECT_EQ(readBytes(folder.file("out/maps/found.png")), "found");
  const std::string bytes = readBytes(saved);
  EXPECT_EQ(occurrences(bytes, "<value>./maps/diffuse.png</value>"), 1u);
  EXPECT_EQ(occurrences(bytes, "<value>./maps/diffuse_1.png</value>"), 1u);

  // Read back, each bitmap names its own copy; saved again beside it, nothing is copied onto
  // itself and the names stay.
  SceneRef reread(new Scene("reread"));
  std::string mainName;
  ASSERT_TRUE(reread->loadXmlFile(saved, mainName, false));
  EXPECT_EQ(readBytes(plat::toHostPath(testing::paramOf(*reread, "/mat/t1", "file"))), "A");
  EXPECT_EQ(readBytes(plat::toHostPath(testing::paramOf(*reread, "/mat/t2", "file"))), "B");
  ASSERT_TRUE(reread->saveTNmatWithMaps("/mat", folder.file("out/again.tnmat"), std::nullopt));
  const std::string again = readBytes(folder.file("out/again.tnmat"));
  EXPECT_EQ(occurrences(again, "<value>./maps/diffuse.png</value>"), 1u);
  EXPECT_EQ(occurrences(again, "<value>./maps/diffuse_1.png</value>"), 1u);
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse.png")), "A");
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse_1.png")), "B");
}

// The archive is made on another file system than its place (a temporary folder on a memory file
// system) and the copy there stops half way at the file-size limit: the older archive stays.
TEST_F(SceneReferencedFilesTest, AnArchiveCopiedAcrossFileSystemsThatFailsKeepsTheOlderOne) {
  struct stat shm {
  }, out{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &out) != 0 ||
      shm.st_dev == out.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  char otherTmp[] = "/dev/shm/scene-files-XXXXXX";
  ASSERT_NE(::mkdtemp(otherTmp), nullptr);
  struct Removed {
    const char* path;
    ~Removed() { std::filesystem::remove_all(path); }
  } removed{otherTmp};
  plat::setEnv("TMP", otherTmp);
  // An archiver of 100 000 bytes that lifts the file-size limit for itself.
  const std::string archiver = folder.file("archiver.sh");
  writeBytes(archiver, "#!/bin/sh\nulimit -f unlimited\nhead -c 100000 /dev/zero > \"$3\"\n");
  std::filesystem::permissions(archiver, std::filesystem::perms::owner_all);
  writeBytes(folder.file("out/scene.zip"), "an older archive");

  EXPECT_EQ(exitOfStepUnderFileSizeLimit(
                4096,
                [&] {
                  const std::vector<std::string> list{folder.file("b/bump.png")};
                  return scene->packScene(archiver, folder.file("out/scene.zip"), "", &list);
                }),
            0)
      << "the failed copy is reported";
  EXPECT_TRUE(readBytes(folder.file("out/scene.zip")) == "an older archive");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("out")))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"scene.zip"}) << "no partial copy left beside it";

  // Without the limit the archive arrives in full.
  const std::vector<std::string> list{folder.file("b/bump.png")};
  ASSERT_TRUE(scene->packScene(archiver, folder.file("out/scene.zip"), "", &list));
  EXPECT_EQ(readBytes(folder.file("out/scene.zip")).size(), 100000u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("out")),
                          std::filesystem::directory_iterator()),
            1);
}

// A material saved under a bare file name lands in the current folder: its maps go beside it
// there, so that the file values pointing at "./maps" find their copies.
TEST_F(SceneReferencedFilesTest, SavingWithMapsUnderABareFileNameKeepsTheMapsBesideIt) {
  buildMaterial();
  const std::string previous = pushCurrentDirectory(folder.file("out"));
  const bool saved = scene->saveTNmatWithMaps("/mat", "bare.tnmat", std::nullopt);
  popCurrentDirectory(previous);
  ASSERT_TRUE(saved);
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse.png")), "A");
  EXPECT_EQ(readBytes(folder.file("out/maps/diffuse_1.png")), "B");

  SceneRef reread(new Scene("reread"));
  std::string mainName;
  ASSERT_TRUE(reread->loadXmlFile(folder.file("out/bare.tnmat"), mainName, false));
  EXPECT_EQ(readBytes(plat::toHostPath(testing::paramOf(*reread, "/mat/t1", "file"))), "A");
  EXPECT_EQ(readBytes(plat::toHostPath(testing::paramOf(*reread, "/mat/t2", "file"))), "B");
}

// A save over an earlier one that fails half way, in a copy of a map or in the material file (a
// file-size limit stands for a full disk), leaves the earlier material and its maps as they were,
// and nothing of its own behind.
TEST_F(SceneReferencedFilesTest, ASaveWithMapsThatFailsKeepsTheEarlierSaveWhole) {
  const std::string saved = folder.file("out/mat.tnmat");
  const std::string map = folder.file("out/maps/diffuse.png");
  bitmap("/mat", folder.file("a/diffuse.png"));
  writeBytes(folder.file("a/diffuse.png"), "the earlier picture");
  ASSERT_TRUE(scene->saveTNmatWithMaps("/mat", saved, std::nullopt));
  const std::string earlierMaterial = readBytes(saved);
  ASSERT_EQ(readBytes(map), "the earlier picture");

  const struct {
    const char* name;
    std::string picture;
    rlim_t limit;
  } cases[] = {
      {"the copy of the map stops half way", std::string(100000, 'x'), 4096},
      {"the map is copied, the material file stops half way", "a new picture", 64},
  };
  for (const auto& c : cases) {
    writeBytes(folder.file("a/diffuse.png"), c.picture);
    EXPECT_EQ(exitOfStepUnderFileSizeLimit(
                  c.limit, [&] { return scene->saveTNmatWithMaps("/mat", saved, std::nullopt); }),
              0)
        << c.name << ": the failure is reported";
    EXPECT_TRUE(readBytes(map) == "the earlier picture") << c.name;
    EXPECT_EQ(readBytes(saved), earlierMaterial) << c.name;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.file("out")))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"diffuse.png", "maps", "mat.tnmat"})) << c.name;
  }

  // Without a limit the new picture takes the earlier one's place.
  ASSERT_TRUE(scene->saveTNmatWithMaps("/mat", saved, std::nullopt));
  EXPECT_EQ(readBytes(map), "a new picture");
}

TEST_F(SceneReferencedFilesTest, SavingWithMapsFails) {
  buildMaterial();
  EXPECT_FALSE(scene->saveTNmatWithMaps("/", folder.file("out/short.tnmat"), std::nullopt));
  EXPECT_FALSE(scene->saveTNmatWithMaps("/none", folder.file("x/none.tnmat"), std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(folder.file("x"))) << "no maps folder for nothing";

  // A copy that fails (a folder where the copy should go) writes no material that would point at
  // it.
  std::filesystem::create_directories(folder.file("broken/maps/diffuse.png"));
  EXPECT_FALSE(scene->saveTNmatWithMaps("/mat", folder.file("broken/mat.tnmat"), std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(folder.file("broken/mat.tnmat")));

  writeBytes(folder.file("blocked"), "a file where the folder should be");
  EXPECT_FALSE(scene->saveTNmatWithMaps("/mat", folder.file("blocked/mat.tnmat"), std::nullopt));
}

}  // namespace
}  // namespace TarnCef

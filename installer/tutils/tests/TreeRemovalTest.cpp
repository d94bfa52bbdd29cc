#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "ChildRun.h"
#include "MachineFixture.h"
#include "plat/KnownFolders.h"
#include "tutils/FileSystem.h"
#include "tutils/TreeRemoval.h"

using tutils_test::MachineTest;

namespace {

class TUtilsTreeRemoval : public MachineTest {
 protected:
  // C:\tree with files at two levels, and C:\tree\link pointing at C:\outside (outside the tree).
  void SetUp() override {
    makeFolder("C:\\tree\\sub\\deeper");
    makeFolder("C:\\outside");
    put("C:\\tree\\a.log", "1");
    put("C:\\tree\\b.txt", "2");
    put("C:\\tree\\sub\\c.LOG", "3");
    put("C:\\tree\\sub\\deeper\\d.log", "4");
    put("C:\\outside\\keep.log", "5");
    ASSERT_EQ(::symlink(host("C:\\outside").c_str(), host("C:\\tree\\link").c_str()), 0);
  }
};

}  // namespace

TEST_F(TUtilsTreeRemoval, DeleteFilesRecursiveNeverFollowsALink) {
  EXPECT_EQ(deleteFilesRecursive("C:\\tree", "*.log", false), 3);
  EXPECT_FALSE(hostExists("C:\\tree\\a.log"));
  EXPECT_FALSE(hostExists("C:\\tree\\sub\\c.LOG"));
  EXPECT_FALSE(hostExists("C:\\tree\\sub\\deeper\\d.log"));
  EXPECT_TRUE(hostExists("C:\\tree\\b.txt"));
  EXPECT_TRUE(hostExists("C:\\tree\\link"));
  EXPECT_EQ(get("C:\\outside\\keep.log"), "5");
}

TEST_F(TUtilsTreeRemoval, DeleteFilesRecursiveRemovesEmptiedFoldersAndMatchingLinks) {
  // The link matches "*" and is removed as a link; the emptied folders go before their parent is
  // listed, so nothing else is counted.
  int n = deleteFilesRecursive("C:\\tree", "*", true);
  EXPECT_EQ(n, 4 + 1);
  EXPECT_FALSE(hostExists("C:\\tree"));
  EXPECT_EQ(get("C:\\outside\\keep.log"), "5");
  EXPECT_EQ(deleteFilesRecursive("C:\\tree", "*", true), -1);
  EXPECT_EQ(deleteFilesRecursive(nullptr, "*", true), -1);
}

// Each file deleted and each emptied folder removed is told once, with backslashes, files before
// their folder; what stays (kept, or not matching) is not told.
TEST_F(TUtilsTreeRemoval, DeleteFilesRecursiveTellsWhatItRemoved) {
  std::vector<std::pair<std::string, bool>> removed;
  deleteFilesRecursive(
      "C:/tree", "*.log", true, [](const std::string& path) { return path == "C:\\tree\\a.log"; },
      [&](const std::string& path, bool folder) { removed.emplace_back(path, folder); });
  EXPECT_EQ(removed,
            (std::vector<std::pair<std::string, bool>>{{"C:\\tree\\sub\\deeper\\d.log", false},
                                                       {"C:\\tree\\sub\\deeper", true},
                                                       {"C:\\tree\\sub\\c.LOG", false},
                                                       {"C:\\tree\\sub", true}}));
  EXPECT_TRUE(hostExists("C:\\tree\\a.log"));
  EXPECT_TRUE(hostExists("C:\\tree\\b.txt"));
}

// What `keep` answers for stays: matching files, and folders the walk emptied (given their paths
// without a trailing separator).
TEST_F(TUtilsTreeRemoval, DeleteFilesRecursiveLeavesTheFilesAndFoldersKeepAnswersFor) {
  const auto keep = [](const std::string& path) {
    return path == "C:\\tree\\sub\\deeper" || path == "C:\\tree\\b.txt";
  };
  deleteFilesRecursive("C:\\tree", "*", true, keep);
  EXPECT_TRUE(hostExists("C:\\tree\\sub\\deeper"));
  EXPECT_FALSE(hostExists("C:\\tree\\sub\\deeper\\d.log"));
  EXPECT_EQ(get("C:\\tree\\b.txt"), "2");
  EXPECT_FALSE(hostExists("C:\\tree\\a.log"));
  EXPECT_EQ(get("C:\\outside\\keep.log"), "5");
}

TEST_F(TUtilsTreeRemoval, RemoveDirectoryTreeRemovesLinksNotTheirTargets) {
  EXPECT_EQ(removeDirectoryTree("C:/tree/"), 1);
  EXPECT_FALSE(hostExists("C:\\tree"));
  EXPECT_EQ(get("C:\\outside\\keep.log"), "5");
  EXPECT_EQ(removeDirectoryTree("C:\\tree"), 1);  // already gone
}

TEST_F(TUtilsTreeRemoval, RemoveDirectoryTreeGivenALinkRemovesOnlyTheLink) {
  EXPECT_EQ(removeDirectoryTree("C:\\tree\\link"), 1);
  EXPECT_FALSE(hostExists("C:\\tree\\link"));
  EXPECT_EQ(get("C:\\outside\\keep.log"), "5");
}

TEST_F(TUtilsTreeRemoval, RemoveDirectoryTreeRefusesRootsAndFiles) {
  for (const char* root : {"C:\\", "C:", "\\", "\\\\server\\share", "Z:\\", ""})
    EXPECT_EQ(removeDirectoryTree(root), 0) << root;
  EXPECT_EQ(removeDirectoryTree("C:\\tree\\b.txt"), 0);
  EXPECT_TRUE(hostExists("C:\\tree\\b.txt"));
  EXPECT_TRUE(hostExists("C:\\Users"));
}

TEST_F(TUtilsTreeRemoval, RemoveEmptyDirectoryChain) {
  makeFolder("C:\\chain\\one\\two");
  put("C:\\chain\\file.txt", "x");
  // "two" is empty and "one" holds only it; "chain" holds a file and stays.
  EXPECT_EQ(removeEmptyDirectoryChain("C:/chain/one/two/"), 2);
  EXPECT_FALSE(hostExists("C:\\chain\\one"));
  EXPECT_TRUE(hostExists("C:\\chain\\file.txt"));

  makeFolder("C:\\full");
  put("C:\\full\\f", "x");
  EXPECT_EQ(removeEmptyDirectoryChain("C:\\full"), 0);
  EXPECT_TRUE(hostExists("C:\\full\\f"));

  makeFolder("D:\\alone");
  EXPECT_EQ(removeEmptyDirectoryChain("D:\\alone"), 1);  // the drive root itself never goes
  EXPECT_TRUE(::access(host("D:\\").c_str(), F_OK) == 0);
  EXPECT_EQ(removeEmptyDirectoryChain("D:\\"), 0);
  EXPECT_EQ(removeEmptyDirectoryChain(nullptr), 0);
  EXPECT_EQ(removeEmptyDirectoryChain(""), 0);
}

TEST_F(TUtilsTreeRemoval, RemoveEmptyDirectoryChainLeavesReadOnlyFoldersAndLinks) {
  makeFolder("C:\\ro\\leaf");
  ASSERT_EQ(::chmod(host("C:\\ro\\leaf").c_str(), 0555), 0);
  EXPECT_EQ(removeEmptyDirectoryChain("C:\\ro\\leaf"), 0);
  EXPECT_TRUE(hostExists("C:\\ro\\leaf"));
  ::chmod(host("C:\\ro\\leaf").c_str(), 0755);

  makeFolder("C:\\parent\\child");
  ASSERT_EQ(::chmod(host("C:\\parent").c_str(), 0555), 0);
  // Its read-only parent stays. Only root may remove an entry of a folder without write access;
  // for anyone else the child stays too, and nothing counts as removed.
  int expected = tutils_test::runningAsRoot() ? 1 : 0;
  EXPECT_EQ(removeEmptyDirectoryChain("C:\\parent\\child"), expected);
  EXPECT_EQ(hostExists("C:\\parent\\child"), expected == 0);
  EXPECT_TRUE(hostExists("C:\\parent"));
  ::chmod(host("C:\\parent").c_str(), 0755);

  makeFolder("C:\\emptyTarget");
  ASSERT_EQ(::symlink(host("C:\\emptyTarget").c_str(), host("C:\\via").c_str()), 0);
  EXPECT_EQ(removeEmptyDirectoryChain("C:\\via"), 0);
  EXPECT_TRUE(hostExists("C:\\emptyTarget"));
}

// The machine's own folders stop the chain, whatever is removed below them; named themselves, they
// stay too.
TEST_F(TUtilsTreeRemoval, RemoveEmptyDirectoryChainStopsAtTheMachinesFolders) {
  const std::string documents = plat::knownFolder(plat::KnownFolder::Documents);
  const std::string profile = plat::knownFolder(plat::KnownFolder::UserProfile);
  struct Case {
    std::string below;  // the chain made below the folder
    std::string folder;
    int removed;
  } cases[] = {
      {"\\Tarn\\Samples", documents, 2},
      {"\\Tarn", "C:\\Program Files", 1},
      {"\\Tarn", "C:\\Program Files (x86)", 1},
      {"\\Tarn", "C:\\Program Files\\Common Files", 1},
      {"\\Tarn", "C:\\Program Files (x86)\\Common Files", 1},
      {"\\Tarn", "C:\\ProgramData", 1},
      {"\\Tarn", plat::knownFolder(plat::KnownFolder::Desktop), 1},
      {"\\Tarn", plat::knownFolder(plat::KnownFolder::Programs), 1},
      {"\\Tarn", plat::knownFolder(plat::KnownFolder::CommonPrograms), 1},
      {"\\Tarn", plat::knownFolder(plat::KnownFolder::Temp), 1},
      {"\\Tarn", "C:\\Windows\\System32", 1},
      {"\\Tarn", "C:\\Windows\\SysWOW64", 1},
      {"\\Tarn", "C:\\Users\\Public", 1},
      {"", profile, 0},
      {"", "C:\\Windows", 0},
  };
  for (const Case& c : cases) {
    makeFolder(c.folder + c.below);
    EXPECT_EQ(removeEmptyDirectoryChain((c.folder + c.below).c_str()), c.removed) << c.folder;
    EXPECT_TRUE(hostExists(c.folder)) << c.folder;
  }
  // Spelled with other separators, case and a trailing separator, Documents is still protected.
  makeFolder(documents + "\\Again");
  std::string spelled = documents;
  for (char& ch : spelled) ch = ch == '\\' ? '/' : ch;
  EXPECT_EQ(removeEmptyDirectoryChain((spelled + "/Again/").c_str()), 1);
  EXPECT_TRUE(hostExists(documents));
  EXPECT_TRUE(plat::isKnownFolder("c:\\PROGRAM FILES\\"));
  EXPECT_TRUE(plat::isKnownFolder(documents + "\\Tarn\\.."));
  EXPECT_FALSE(plat::isKnownFolder(documents + "\\Tarn"));
  EXPECT_FALSE(plat::isKnownFolder(""));
}

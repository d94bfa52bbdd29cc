#include "plat/KnownFolders.h"

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace {

class PlatKnownFoldersTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  static mode_t modeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st.st_mode & 07777;
  }
};

TEST_F(PlatKnownFoldersTest, FoldersHaveTheirWindowsPathsAndExist) {
  const std::string user = "C:\\Users\\" + plat::userName();
  const std::pair<plat::KnownFolder, std::string> cases[] = {
      {plat::KnownFolder::ProgramFiles, "C:\\Program Files"},
      {plat::KnownFolder::ProgramFilesX86, "C:\\Program Files (x86)"},
      {plat::KnownFolder::ProgramData, "C:\\ProgramData"},
      {plat::KnownFolder::UserProfile, user},
      {plat::KnownFolder::Desktop, user + "\\Desktop"},
      {plat::KnownFolder::Documents, user + "\\Documents"},
      {plat::KnownFolder::RoamingAppData, user + "\\AppData\\Roaming"},
      {plat::KnownFolder::LocalAppData, user + "\\AppData\\Local"},
      {plat::KnownFolder::Temp, user + "\\AppData\\Local\\Temp"},
      {plat::KnownFolder::PublicDesktop, "C:\\Users\\Public\\Desktop"},
      {plat::KnownFolder::CommonStartMenu, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {plat::KnownFolder::CommonPrograms,
       "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {plat::KnownFolder::StartMenu, user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {plat::KnownFolder::Programs,
       user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
  };
  for (const auto& [folder, path] : cases) {
    EXPECT_EQ(plat::knownFolder(folder), path);
    EXPECT_TRUE(plat::isDirectory(path)) << path;
  }
}

TEST_F(PlatKnownFoldersTest, TempIsPrivateAndComesBackAfterRemoval) {
  std::string temp = plat::tempFolder();
  EXPECT_EQ(temp, plat::knownFolder(plat::KnownFolder::Temp));
  EXPECT_EQ(modeOf(plat::toHostPath(temp)), 0700u);
  // A machine root emptied behind our back is prepared again.
  plat::testing::removeTree(root.path() + "/drive_c");
  EXPECT_TRUE(plat::isDirectory(plat::tempFolder()));
}

TEST_F(PlatKnownFoldersTest, TempFilesAreNewExclusiveAndPrivate) {
  std::string folder = plat::tempFolder();
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string f = plat::createTempFile(folder, "tninstall", ".tmp");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.rfind(folder + "\\tninstall", 0), 0u) << f;
    EXPECT_EQ(f.size(), folder.size() + 1 + 9 + 6 + 4) << f;
    EXPECT_EQ(f.substr(f.size() - 4), ".tmp");
    EXPECT_EQ(plat::fileSize(f), 0);
    EXPECT_EQ(modeOf(plat::toHostPath(f)), 0600u);
    names.insert(f);
  }
  EXPECT_EQ(names.size(), 20u);
}

TEST_F(PlatKnownFoldersTest, TempNamesWorkInFoldersWithBlanksAndUtf8) {
  std::string folder = "C:\\Dir with blanks \xC3\xA9";
  ASSERT_TRUE(plat::createDirectory(folder));
  std::string f = plat::createTempFile(folder, "p ");
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(plat::exists(f));
  std::string d = plat::createTempFolder(folder, "sub");
  ASSERT_FALSE(d.empty());
  EXPECT_TRUE(plat::isDirectory(d));
  EXPECT_EQ(modeOf(plat::toHostPath(d)), 0700u);
}

TEST_F(PlatKnownFoldersTest, TempCreationFailures) {
  EXPECT_EQ(plat::createTempFile("C:\\missing\\folder", "x"), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(plat::createTempFolder("C:\\missing\\folder", "x"), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  for (const char* prefix : {"..\\x", "a/b"}) {
    EXPECT_EQ(plat::createTempFile(plat::tempFolder(), prefix), "");
    EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(plat::createTempFile(plat::tempFolder(), "x", "\\..\\y"), "");
}

}  // namespace

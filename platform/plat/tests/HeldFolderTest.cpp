/*
 * Checks HeldFolder, which opens a folder once and then deletes files by bare name in that folder,
 * whatever its path has come to mean since. The number given to open says how many names, counted
 * from the end of the path, must be real folders and not links. The tests swap folders for links
 * between or before these steps, using host calls, and then look at which files are left. On a
 * refusal they compare lastError with the code expected for that cause.
 */
#include "plat/HeldFolder.h"

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

class PlatHeldFolderTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  const std::string product = "C:\\Program Files\\Product";

  void SetUp() override {
    ASSERT_TRUE(plat::createDirectory(product));
    ASSERT_TRUE(plat::createDirectory(product + "\\bin"));
    ASSERT_TRUE(plat::createDirectory("C:\\Users\\Mine"));
  }
  static std::string host(const std::string& path) { return plat::toHostPath(path); }
  static void put(const std::string& path) { std::ofstream(host(path)) << "bytes"; }
  // lstat does not follow a link, so a link counts as there by its own name, wherever it leads.
  static bool there(const std::string& path) {
    struct stat st;
    return ::lstat(host(path).c_str(), &st) == 0;
  }
};

TEST_F(PlatHeldFolderTest, DeletesFilesOfTheFolderItWasOpenedOn) {
  put(product + "\\bin\\a.exe");
  put(product + "\\bin\\b.dll");
  plat::HeldFolder folder;
  // Two levels cover bin and Product, so neither may be a link, while Program Files above them is
  // not checked.
  ASSERT_TRUE(folder.open(product + "\\bin", 2));
  EXPECT_EQ(folder.path(), product + "\\bin");
  EXPECT_TRUE(folder.removeFile("a.exe"));
  EXPECT_FALSE(there(product + "\\bin\\a.exe"));

  // A link put where the folder was after it was opened leads nowhere: the delete stays in the
  // folder that was opened (moved away, it is still the one held).
  ASSERT_EQ(::rename(host(product + "\\bin").c_str(), host(product + "\\bin.old").c_str()), 0);
  // A file of the same name stands where the path now leads. A delete that resolved the path again
  // would take this one.
  put("C:\\Users\\Mine\\b.dll");
  ASSERT_EQ(::symlink(host("C:\\Users\\Mine").c_str(), host(product + "\\bin").c_str()), 0);
  EXPECT_TRUE(folder.removeFile("b.dll"));
  EXPECT_TRUE(there("C:\\Users\\Mine\\b.dll"));
  EXPECT_FALSE(there(product + "\\bin.old\\b.dll"));
}

// Each level asked for is opened without following a link; the levels above are followed.
TEST_F(PlatHeldFolderTest, RefusesALinkAtALevelAndFollowsTheOnesAbove) {
  put("C:\\Users\\Mine\\a.exe");
  // rmdir works only on an empty folder, so nothing may be put in bin before this.
  ASSERT_EQ(::rmdir(host(product + "\\bin").c_str()), 0);
  ASSERT_EQ(::symlink(host("C:\\Users\\Mine").c_str(), host(product + "\\bin").c_str()), 0);
  struct Case {
    const char* name;
    std::string folder;
    int levels;
    bool opens;
    unsigned error;
  };
  // Levels count from the last name: 1 covers bin alone, and 3 covers sub, bin and Product, so the
  // link at bin is met there. With 0 it is followed and the open succeeds. The drive is no name,
  // so C:\Users has one level and asking for 2 is an error. A ".." is refused even where the path
  // would lead back to the same folder.
  const Case cases[] = {
      {"the folder itself is a link", product + "\\bin", 1, false,
       plat::ERROR_CANT_RESOLVE_FILENAME},
      {"a level above it is a link", product + "\\bin\\sub", 3, false,
       plat::ERROR_CANT_RESOLVE_FILENAME},
      {"the link is above the levels", product + "\\bin", 0, true, 0},
      {"a file is no folder", product + "\\bin\\a.exe", 1, false, plat::ERROR_DIRECTORY},
      {"a folder that is not there", product + "\\gone", 1, false, plat::ERROR_FILE_NOT_FOUND},
      {"a '..' name", product + "\\bin\\..\\bin", 1, false, plat::ERROR_INVALID_NAME},
      {"a '.' name", product + "\\.\\bin", 1, false, plat::ERROR_INVALID_NAME},
      {"an empty name", product + "\\\\bin", 1, false, plat::ERROR_INVALID_NAME},
      {"more levels than names", "C:\\Users", 2, false, plat::ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::HeldFolder folder;
    EXPECT_EQ(folder.open(c.folder, c.levels), c.opens);
    EXPECT_EQ(folder.isOpen(), c.opens);
    // The code is compared only for a refusal, so the 0 in the row that opens says nothing about
    // lastError after a success.
    if (!c.opens) {
      EXPECT_EQ(plat::lastError(), c.error);
    }
  }
  EXPECT_TRUE(there("C:\\Users\\Mine\\a.exe"));
}

TEST_F(PlatHeldFolderTest, RemovesAsRemoveFileDoes) {
  put(product + "\\bin\\ro.txt");
  ASSERT_EQ(::chmod(host(product + "\\bin\\ro.txt").c_str(), 0444), 0);
  ASSERT_TRUE(plat::createDirectory(product + "\\bin\\sub"));
  put("C:\\Users\\Mine\\target.txt");
  ASSERT_EQ(::symlink(host("C:\\Users\\Mine\\target.txt").c_str(),
                      host(product + "\\bin\\link.txt").c_str()),
            0);
  plat::HeldFolder folder;
  // A trailing backslash is accepted, unlike the empty name in the middle of a path that the test
  // above expects to be refused.
  ASSERT_TRUE(folder.open(product + "\\bin\\", 2));
  struct Case {
    const char* name;
    bool removed;
    unsigned error;
  };
  // Only a bare name inside the folder is taken: "sub\x" and ".." are refused as names. A
  // subfolder is denied even when empty, as sub is here.
  const Case cases[] = {
      {"ro.txt", false, plat::ERROR_ACCESS_DENIED},  // read-only
      {"sub", false, plat::ERROR_ACCESS_DENIED},     // a folder
      {"none.txt", false, plat::ERROR_FILE_NOT_FOUND},
      {"sub\\x", false, plat::ERROR_INVALID_NAME},
      {"..", false, plat::ERROR_INVALID_NAME},
      {"link.txt", true, 0},  // the link itself, not what it points to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder.removeFile(c.name), c.removed);
    if (!c.removed) {
      EXPECT_EQ(plat::lastError(), c.error);
    }
  }
  EXPECT_TRUE(there(product + "\\bin\\ro.txt"));
  EXPECT_TRUE(there(product + "\\bin\\sub"));
  EXPECT_FALSE(there(product + "\\bin\\link.txt"));
  // Together with the check before it, this shows that the link went and the file it pointed to
  // stayed.
  EXPECT_TRUE(there("C:\\Users\\Mine\\target.txt"));
}

}  // namespace

/*
 * Tests the temporary folder lookup, the making of unique file names and the change of the current
 * directory to a file's folder. The tests run on a machine fixture and compare Windows-style
 * paths, with attention to trailing backslashes and to short buffers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MachineFixture.h"
#include "plat/KnownFolders.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "tutils/TempFolders.h"

using tutils_test::MachineTest;

namespace {
class TUtilsTempFolders : public MachineTest {};
}  // namespace

TEST_F(TUtilsTempFolders, TempDirectoryHasNoTrailingSeparator) {
  char buf[TUtils::kPathBufferSize];
  ASSERT_EQ(tempDirectory(buf, sizeof buf), 0);
  std::string t(buf);
  EXPECT_EQ(t, plat::tempFolder());
  EXPECT_NE(t.back(), '\\');
  char tiny[4];
  EXPECT_EQ(tempDirectory(tiny, sizeof tiny), 1);

  EXPECT_EQ(TUtils::getTempPathAnsi(buf, sizeof buf), static_cast<int>(t.size()));
  EXPECT_EQ(std::string(buf), t);
  // This call cuts the path where tempDirectory refuses: three characters fit, "C:\", and the
  // trailing backslash is then removed, which leaves 2.
  EXPECT_EQ(TUtils::getTempPathAnsi(tiny, sizeof tiny), 2);
  EXPECT_STREQ(tiny, "C:");
}

TEST_F(TUtilsTempFolders, MakeTempNameCreatesEachNameExclusively) {
  std::string temp = plat::tempFolder();
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    TUtils::CharString name = TUtils::makeTempName((temp + "\\tn").c_str(), ".tmp");
    ASSERT_FALSE(name.isNull());
    std::string n(name.text());
    // Three characters for "\tn", six generated ones and four for ".tmp".
    EXPECT_EQ(n.size(), temp.size() + 3 + 6 + 4);
    EXPECT_EQ(n.compare(0, temp.size() + 3, temp + "\\tn"), 0);
    EXPECT_TRUE(TUtils::fileExists(name.text()));  // the name is taken at once
    EXPECT_TRUE(seen.insert(n).second);
  }
  EXPECT_TRUE(TUtils::makeTempName("C:\\no\\such\\folder\\x", nullptr).isNull());
}

TEST_F(TUtilsTempFolders, CurrentDirectoryAndChangeToFileFolder) {
  TUtils::CharString before = TUtils::currentDirectory();
  ASSERT_FALSE(before.isNull());
  makeFolder("C:\\work\\sub");
  char out[64];
  EXPECT_EQ(TUtils::changeToFileFolder("C:\\work\\sub\\file.txt", out, sizeof out), 1);
  // The returned folder ends in a backslash, while currentDirectory() gives it without one.
  EXPECT_STREQ(out, "C:\\work\\sub\\");
  EXPECT_STREQ(TUtils::currentDirectory().text(), "C:\\work\\sub");
  // A relative path is resolved against the folder entered just before, so ".." leads from
  // C:\work\sub to C:\work.
  EXPECT_EQ(TUtils::changeToFileFolder("..\\other.txt", out, sizeof out), 1);
  EXPECT_STREQ(out, "C:\\work\\");
  EXPECT_EQ(TUtils::changeToFileFolder("", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(TUtils::changeToFileFolder(before.text(), out, sizeof out), 1);  // back (its parent)
}

/*
 * Calls the file and folder functions with Windows paths and checks the result on the host's file
 * system: making folders, moving, copying, deleting, times, whole files and text lines. The
 * fixture's put and get write and read raw bytes, so line ends and NUL bytes can be compared
 * exactly. Success is not reported in one way: some functions return 0 and -1, others 1 and 0, a
 * bool or a count, so each expected value has to be read for its own function.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "MachineFixture.h"
#include "plat/Paths.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "tutils/ProgramPath.h"
#include "tutils/WholeFile.h"

using tutils_test::MachineTest;

namespace {
class TUtilsFiles : public MachineTest {};
}  // namespace

TEST_F(TUtilsFiles, CreateDirectoriesSkipsTheDriveRootAndTheFileName) {
  EXPECT_EQ(createDirectories("C:\\a\\b\\file.txt"), 0);
  EXPECT_TRUE(TUtils::isDirectory("C:\\a\\b"));
  EXPECT_FALSE(TUtils::fileExists("C:\\a\\b\\file.txt"));

  int count = -1;
  EXPECT_EQ(createDirectoriesCounted("C:/x/y/z", &count), 0);
  EXPECT_EQ(count, 2);  // C:\x and C:\x\y: the last part is a file name
  EXPECT_TRUE(TUtils::isDirectory("C:\\x\\y"));
  EXPECT_FALSE(TUtils::fileExists("C:\\x\\y\\z"));

  // Here z is followed by a separator and so counts as a folder. It is the only one missing, which
  // gives 1; the repeated call finds nothing to make and gives 0.
  EXPECT_EQ(createDirectoriesCounted("C:\\x\\y\\z\\f", &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(createDirectoriesCounted("C:\\x\\y\\z\\f", &count), 0);
  EXPECT_EQ(count, 0);
  // Every level is looked at, also when the last folder is there: a ".." step passes over a
  // folder that is made all the same.
  EXPECT_EQ(createDirectoriesCounted("C:\\dots\\..\\x\\y\\f", &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(TUtils::isDirectory("C:\\dots"));

  EXPECT_EQ(createDirectories("D:\\file.txt"), 0);  // a drive root is never created
  // A bare name has no folder part, so there is nothing to make and the call succeeds; a null path
  // is an error.
  EXPECT_EQ(createDirectories("abc"), 0);
  EXPECT_EQ(createDirectories(nullptr), -1);
}

// The server and share of a network path are no folders to make: the folders below the share are
// made and counted; without the share, nothing is made.
TEST_F(TUtilsFiles, CreateDirectoriesOfANetworkPathBeginBelowItsShare) {
  // The host folder for \\server\share. It has to be there first, because createDirectoriesCounted
  // does not make a share.
  std::filesystem::create_directories(plat::machineRoot() + "/unc/server/share");
  int count = -1;
  EXPECT_EQ(createDirectoriesCounted("\\\\server\\share\\a\\b\\f.txt", &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(TUtils::isDirectory("\\\\server\\share\\a\\b"));
  // The path ends in a separator, so c is a folder too. The folder a is left from the call before,
  // so only c is counted.
  EXPECT_EQ(createDirectoriesCounted("//server/share/a/c/", &count), 0);
  EXPECT_EQ(count, 1);
  // The failing call also stores a count: it turns from 1 to 0.
  EXPECT_EQ(createDirectoriesCounted("\\\\other\\share\\a\\f.txt", &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists(plat::machineRoot() + "/unc/other"));
}

TEST_F(TUtilsFiles, CreateDirectoriesFailsAtAFileInTheWay) {
  put("C:\\blocker", "x");
  int count = -1;
  // No folder can be made below a file. The count still becomes 0 and does not keep its -1.
  EXPECT_EQ(createDirectoriesCounted("C:\\blocker\\sub\\f", &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(TUtils::createDirectory("C:\\blocker"));  // a file is no folder
  EXPECT_TRUE(TUtils::createDirectory("C:\\Users"));     // an existing folder is fine
}

TEST_F(TUtilsFiles, MakeDirectoryPathCreatesUpToTheLastSeparator) {
  EXPECT_EQ(TUtils::makeDirectoryPath("C:/m/n/o"), 1);
  EXPECT_TRUE(TUtils::isDirectory("C:\\m\\n"));
  EXPECT_FALSE(TUtils::fileExists("C:\\m\\n\\o"));
  EXPECT_EQ(TUtils::makeDirectoryPath(std::string(270, 'a').c_str()), 0);
  EXPECT_EQ(TUtils::makeDirectoryPath(""), 0);
}

TEST_F(TUtilsFiles, RenameOntoAnExistingFileFailsAndLeavesIt) {
  put("C:\\a.txt", "new");
  put("C:\\b.txt", "old");
  // A plain POSIX rename would replace the target; renameFile must refuse and leave both files as
  // they were.
  EXPECT_EQ(renameFile("C:\\a.txt", "C:\\b.txt"), -1);
  EXPECT_EQ(get("C:\\b.txt"), "old");
  EXPECT_EQ(get("C:\\a.txt"), "new");
  // moveFile reports the other way round from renameFile: 0 is failure and any other value
  // success.
  EXPECT_EQ(TUtils::moveFile("C:\\a.txt", "C:\\b.txt"), 0);
  EXPECT_EQ(get("C:\\b.txt"), "old");

  EXPECT_EQ(renameFile("C:\\a.txt", "C:\\c.txt"), 0);
  EXPECT_EQ(get("C:\\c.txt"), "new");
  EXPECT_FALSE(TUtils::fileExists("C:\\a.txt"));
  EXPECT_NE(TUtils::moveFile("C:\\c.txt", "C:\\d.txt"), 0);
  EXPECT_EQ(get("C:\\d.txt"), "new");
}

TEST_F(TUtilsFiles, RenameMovesAFileToAnotherFileSystem) {
  // The machine root and a memory file system: a move between them is a copy and a delete.
  struct stat shm, here;
  if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable /dev/shm";
  ASSERT_EQ(::stat(host("C:\\").c_str(), &here), 0);
  // Within one file system a move needs no copy, so the case this test is for would not be
  // reached.
  if (shm.st_dev == here.st_dev) GTEST_SKIP() << "/dev/shm lies on the machine root's file system";
  // /dev/shm is shared by the processes of the machine, so the process id keeps the folders of
  // parallel runs apart.
  std::string other =
      tutils_test::windowsPathOf("/dev/shm/tutils-rename-" + std::to_string(::getpid()));
  ASSERT_TRUE(TUtils::createDirectory(other.c_str()));
  const std::string away = other + "\\a.log";
  put("C:\\a.log", "action log");
  EXPECT_EQ(renameFile("C:\\a.log", away.c_str()), 0);
  EXPECT_FALSE(TUtils::fileExists("C:\\a.log"));
  EXPECT_EQ(get(away), "action log");

  put("C:\\b.log", "other");
  EXPECT_EQ(renameFile("C:\\b.log", away.c_str()), -1);  // an existing target stays
  EXPECT_EQ(get(away), "action log");
  EXPECT_EQ(get("C:\\b.log"), "other");
  // The same move in the other direction, from the memory file system back to the machine root.
  EXPECT_EQ(TUtils::moveFile(away.c_str(), "C:\\c.log"), 1);
  EXPECT_EQ(get("C:\\c.log"), "action log");

  makeFolder("C:\\dir");
  EXPECT_EQ(renameFile("C:\\dir", (other + "\\dir").c_str()), -1);  // a folder does not cross
  EXPECT_TRUE(TUtils::isDirectory("C:\\dir"));
  // By now a.log has moved back and the folder never crossed, so nothing is left inside and the
  // removal succeeds.
  EXPECT_EQ(TUtils::removeDirectory(other.c_str()), 0);
}

TEST_F(TUtilsFiles, DeleteCopyAndSizes) {
  put("C:\\f.bin", std::string(3000, 'q'));
  EXPECT_EQ(TUtils::fileSize("C:\\f.bin"), 3000);
  // A missing file gives 0, just like an empty one, so the size alone cannot tell whether a file
  // exists.
  EXPECT_EQ(TUtils::fileSize("C:\\missing"), 0);
  EXPECT_NE(TUtils::copyFile("C:\\f.bin", "C:\\g.bin"), 0);
  EXPECT_EQ(get("C:\\g.bin"), std::string(3000, 'q'));
  EXPECT_EQ(TUtils::copyFileBytes("C:\\f.bin", "C:\\h.bin"), 1);
  EXPECT_EQ(get("C:\\h.bin"), std::string(3000, 'q'));
  EXPECT_EQ(TUtils::copyFileBytes("C:\\missing", "C:\\i.bin"), 0);
  // Z: leads to the root of the host, so the target is /dev/full, where Linux fails every write as
  // if the disk were full.
  EXPECT_EQ(TUtils::copyFileBytes("C:\\f.bin", "Z:\\dev\\full"), 0);  // a failed write is reported

  EXPECT_EQ(deleteFile("C:\\g.bin"), 0);
  // The file is already gone, so a second delete is an error and not a silent success.
  EXPECT_EQ(deleteFile("C:\\g.bin"), -1);
  EXPECT_EQ(unlinkFile("C:\\h.bin"), 0);
  EXPECT_EQ(TUtils::deleteFile(""), -1);
  EXPECT_EQ(TUtils::removeFile("C:\\f.bin"), 1);
  EXPECT_EQ(TUtils::removeFile("C:\\f.bin"), 0);

  TUtils::createDirectory("C:\\dir");
  EXPECT_EQ(deleteFile("C:\\dir"), -1);  // a folder is no file
  EXPECT_EQ(removeDirectory("C:\\dir"), 0);
  EXPECT_EQ(TUtils::removeDirectory(""), -1);
  EXPECT_EQ(removeDirectory(nullptr), -1);
}

TEST_F(TUtilsFiles, ModificationTime) {
  put("C:\\t.txt", "x");
  EXPECT_TRUE(TUtils::setFileModificationTime("C:\\t.txt", 1000000000));
  EXPECT_EQ(TUtils::fileModificationTime("C:\\t.txt"), 1000000000);
  EXPECT_GT(TUtils::fileAccessTime("C:\\t.txt"), 0);
  // For a missing file the time is 0, which is also a valid time, the start of 1970.
  EXPECT_EQ(TUtils::fileModificationTime("C:\\none"), 0);
  EXPECT_FALSE(TUtils::setFileModificationTime("C:\\none", 5));
}

TEST_F(TUtilsFiles, ReadFileWholeAndEmpty) {
  put("C:\\e", "");
  // Starts at -1, so a 0 afterwards shows that readFile stored the size of the empty file.
  int size = -1;
  TUtils::RefBuffer<char> buf;
  EXPECT_EQ(readFile("C:\\e", &size, buf), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(buf.size, 0);

  // The length of 6 is needed, or the string would end at the NUL after the first letter. NUL, CR
  // and LF must all come back unchanged.
  std::string bytes("a\0b\r\nc", 6);
  put("C:\\d", bytes);
  EXPECT_EQ(readFile("C:\\d", &size, buf), 0);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::string(buf.data, 6), bytes);

  TUtils::RefBuffer<char> kept;
  kept.allocate(3);
  EXPECT_EQ(readFile("C:\\missing", &size, kept), -1);
  EXPECT_EQ(kept.size, 3);  // unchanged on failure
  EXPECT_EQ(readFile(nullptr, &size, kept), -1);
}

TEST_F(TUtilsFiles, TextFilesAndLines) {
  EXPECT_EQ(writeTextFile("C:\\w.txt", "one\ntwo"), 0);
  // The line feed becomes CR LF and the terminating NUL is written as well: 3 + 2 + 3 + 1 = 9
  // bytes.
  EXPECT_EQ(get("C:\\w.txt"), std::string("one\r\ntwo\0", 9));

  // A line of 9000 characters must come back in one piece, whatever size of buffer it is read
  // with.
  std::string longLine(9000, 'L');
  put("C:\\l.txt", "first\r\n" + longLine + "\r\nlast");
  PArray<TUtils::CharString> lines;
  lines.append(TUtils::CharString("kept"));
  // Reading appends, and the result is the new length of the array: one line held before plus
  // three read. The last line counts although no line end follows it.
  EXPECT_EQ(readTextLines("C:\\l.txt", lines), 4);
  EXPECT_STREQ(lines.at(0).text(), "kept");
  EXPECT_STREQ(lines.at(1).text(), "first");
  EXPECT_EQ(std::string(lines.at(2).text()), longLine);
  EXPECT_STREQ(lines.at(3).text(), "last");
  EXPECT_EQ(readTextLines("C:\\none", lines), -1);

  // With false the file is started anew, with true the lines are added at its end, so the file
  // then holds them twice.
  EXPECT_EQ(writeTextLines("C:\\out.txt", lines, false), 4);
  EXPECT_EQ(writeTextLines("C:\\out.txt", lines, true), 4);
  // One pass writes 4 + 5 + 9000 + 4 characters and four CR LF pairs, 9021 bytes; two passes make
  // 18042.
  EXPECT_EQ(get("C:\\out.txt").size(), 2 * (4 + 5 + 9000 + 4 + 4 * 2));
  PArray<TUtils::CharString> none;
  EXPECT_EQ(writeTextLines("C:\\out.txt", none, false), -1);
  // Lines that never reached the file are not counted as written.
  EXPECT_EQ(writeTextLines("Z:\\dev\\full", lines, false), 0);
}

TEST_F(TUtilsFiles, OpenFileModesAndCommit) {
  // Mode "wt" turns a line feed into CR LF on its way to the file: the 3 characters written below
  // become 4 bytes.
  FILE* f = openFile("C:\\m.txt", "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb", f);
  EXPECT_EQ(TUtils::commitFile(f), 0);
  std::fclose(f);
  EXPECT_EQ(get("C:\\m.txt"), "a\r\nb");
  EXPECT_EQ(TUtils::fopenUtf8(nullptr, "rb"), nullptr);
  EXPECT_EQ(TUtils::fopenUtf8("C:\\nowhere\\x", "rb"), nullptr);
}

TEST(TUtilsProgramPath, HoldsBlaUntilSetAndCutsLongPaths) {
  // The path is kept for the whole process, so this check holds only while nothing has called
  // setProgramPath before it.
  EXPECT_STREQ(programPath(), "bla");
  setProgramPath("C:\\Tools\\installer.exe");
  EXPECT_STREQ(programPath(), "C:\\Tools\\installer.exe");
  std::string longPath(2000, 'p');
  setProgramPath(longPath.c_str());
  // One place of the buffer is kept for the terminator, so a longer path loses its end without an
  // error.
  EXPECT_EQ(std::string(programPath()), longPath.substr(0, TUtils::kPathBufferSize - 1));
}

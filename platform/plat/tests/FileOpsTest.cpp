/*
 * Checks file and folder operations that follow Windows rules on a Linux file system: queries,
 * rename, copy, removal, wildcard listing, checks on shared files and the current folder. Fixture
 * tests work in a fresh folder under a temporary machine root, and use host paths with chmod or
 * symlink to set up states the platform calls then meet. The last error is read straight after the
 * failing call, because a later platform call may replace it.
 */
#include "plat/FileOps.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/Paths.h"
#include "plat/SharedFile.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlatFileOpsTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  // The space and the two-byte UTF-8 letter send such a name through nearly every path used in
  // these tests.
  const std::string dir = "C:\\Work Dir \xC3\xA4";

  void SetUp() override { ASSERT_TRUE(plat::createDirectory(dir)); }

  // Creates the file or truncates an existing one. The assertion returns from this helper alone,
  // so the calling test carries on after a failed open.
  static void put(const std::string& path, const std::string& bytes) {
    FILE* f = plat::openFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Reads in blocks until fread returns 0. A file that cannot be opened gives "<missing>", which
  // keeps it apart from an empty file.
  static std::string get(const std::string& path) {
    FILE* f = plat::openFile(path, "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  std::string in(const std::string& name) const { return dir + "\\" + name; }
};

TEST_F(PlatFileOpsTest, QueriesOnFilesFoldersAndLinks) {
  put(in("a.txt"), "12345");
  // The target is relative and is resolved from the link's own folder, so it names the a.txt
  // beside it.
  ASSERT_EQ(::symlink("a.txt", plat::toHostPath(in("link")).c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", plat::toHostPath(in("dangling")).c_str()), 0);

  EXPECT_TRUE(plat::exists(in("a.txt")));
  EXPECT_TRUE(plat::exists(dir));
  // The name itself counts, so a link whose target is missing still exists.
  EXPECT_TRUE(plat::exists(in("dangling")));
  EXPECT_FALSE(plat::exists(in("b.txt")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  // A missing folder on the way gives a different error from a missing last name, and callers can
  // tell the two apart.
  EXPECT_FALSE(plat::exists(in("nodir\\b.txt")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(plat::isDirectory(dir));
  EXPECT_FALSE(plat::isDirectory("c:/work dir \xC3\xA4"));  // file names keep Linux's case rules
  EXPECT_FALSE(plat::isDirectory(in("a.txt")));
  EXPECT_TRUE(plat::isLink(in("link")));
  EXPECT_FALSE(plat::isLink(in("a.txt")));

  EXPECT_EQ(plat::fileSize(in("a.txt")), 5);
  EXPECT_EQ(plat::fileSize(in("link")), 5);
  EXPECT_EQ(plat::fileSize(in("none")), -1);
}

TEST_F(PlatFileOpsTest, ModificationTimeCanBeSetAndRead) {
  put(in("t.txt"), "x");
  ASSERT_TRUE(plat::setFileModificationTime(in("t.txt"), 1000000000));
  plat::FileTimes t;
  ASSERT_TRUE(plat::getFileTimes(in("t.txt"), t));
  EXPECT_EQ(t.modified, 1000000000);
  EXPECT_NE(t.accessed, 0);
  EXPECT_FALSE(plat::getFileTimes(in("none"), t));
  EXPECT_FALSE(plat::setFileModificationTime(in("none"), 1));
}

TEST_F(PlatFileOpsTest, CreateAndRemoveFolders) {
  EXPECT_TRUE(plat::createDirectory(in("sub")));
  EXPECT_FALSE(plat::createDirectory(in("sub")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(plat::createDirectory(in("x\\y")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);

  // An empty file is enough to make the folder count as not empty.
  put(in("sub\\f"), "");
  EXPECT_FALSE(plat::removeDirectory(in("sub")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_DIR_NOT_EMPTY);
  // The path exists but is a file, so the error is about its kind, not about a missing name.
  EXPECT_FALSE(plat::removeDirectory(in("sub\\f")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_DIRECTORY);
  EXPECT_TRUE(plat::removeFile(in("sub\\f")));
  EXPECT_TRUE(plat::removeDirectory(in("sub")));
  EXPECT_FALSE(plat::removeDirectory(in("sub")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
}

TEST_F(PlatFileOpsTest, RemoveFileRefusesFoldersAndReadOnlyFiles) {
  put(in("ro.txt"), "keep");
  // Linux lets a file be unlinked whatever its own mode, as long as the folder is writable. The
  // refusal below therefore has to come from the platform layer.
  ASSERT_EQ(::chmod(plat::toHostPath(in("ro.txt")).c_str(), 0444), 0);
  EXPECT_FALSE(plat::removeFile(in("ro.txt")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(get(in("ro.txt")), "keep");
  EXPECT_FALSE(plat::removeFile(dir));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(plat::removeFile(in("none")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
}

TEST_F(PlatFileOpsTest, RenameNeverReplacesAnExistingTarget) {
  put(in("a"), "A");
  put(in("b"), "B");
  // The plain POSIX rename would replace b without a word, so both contents are checked after the
  // refusal.
  EXPECT_FALSE(plat::renameFile(in("a"), in("b")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ALREADY_EXISTS);
  EXPECT_EQ(get(in("a")), "A");
  EXPECT_EQ(get(in("b")), "B");

  ASSERT_TRUE(plat::createDirectory(in("d")));
  EXPECT_TRUE(plat::renameFile(in("a"), in("d\\moved")));
  EXPECT_EQ(get(in("d\\moved")), "A");
  EXPECT_FALSE(plat::exists(in("a")));
  // Folders are renamed with the same call, and the file inside moves along.
  EXPECT_TRUE(plat::renameFile(in("d"), in("e")));
  EXPECT_TRUE(plat::isDirectory(in("e")));

  EXPECT_FALSE(plat::renameFile(in("none"), in("x")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  // The source exists here; the missing target folder is what decides the error.
  EXPECT_FALSE(plat::renameFile(in("b"), in("nodir\\x")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
}

TEST_F(PlatFileOpsTest, CopyOverwritesAndKeepsTimeAndMode) {
  // At 100000 bytes the content is far larger than one 4096-byte read in get, so the comparison
  // covers a copy of many blocks.
  put(in("src"), std::string(100000, 'q'));
  // 0750 is an unusual mode for a new file, so finding it on the target shows that it was carried
  // over from the source.
  ASSERT_EQ(::chmod(plat::toHostPath(in("src")).c_str(), 0750), 0);
  ASSERT_TRUE(plat::setFileModificationTime(in("src"), 1234567890));
  put(in("dst"), "old and longer content that must go away entirely............");
  ASSERT_TRUE(plat::copyFile(in("src"), in("dst")));
  EXPECT_EQ(get(in("dst")), std::string(100000, 'q'));
  plat::FileTimes t;
  ASSERT_TRUE(plat::getFileTimes(in("dst"), t));
  EXPECT_EQ(t.modified, 1234567890);
  struct stat st;
  ASSERT_EQ(::stat(plat::toHostPath(in("dst")).c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  EXPECT_TRUE(plat::copyFile(in("src"), in("new")));
  EXPECT_EQ(plat::fileSize(in("new")), 100000);

  // A read-only target stays as it is, whoever runs the copy.
  put(in("ro"), "keep");
  ASSERT_EQ(::chmod(plat::toHostPath(in("ro")).c_str(), 0444), 0);
  EXPECT_FALSE(plat::copyFile(in("src"), in("ro")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(get(in("ro")), "keep");
}

TEST_F(PlatFileOpsTest, CopyOntoItselfKeepsTheData) {
  put(in("self"), "precious");
  // Opening the target for truncation would destroy the source when both are one file, so the copy
  // must be refused before that.
  EXPECT_FALSE(plat::copyFile(in("self"), in("self")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_SHARING_VIOLATION);
  ASSERT_EQ(::symlink("self", plat::toHostPath(in("alias")).c_str()), 0);
  // The names differ but lead to the same file through the link, so comparing path text would not
  // be enough.
  EXPECT_FALSE(plat::copyFile(in("self"), in("alias")));
  EXPECT_EQ(get(in("self")), "precious");
  EXPECT_FALSE(plat::copyFile(in("none"), in("x")));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(plat::copyFile(in("self"), dir));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
}

TEST_F(PlatFileOpsTest, ListingMatchesWildcardsIgnoringCase) {
  for (const char* n : {"b.TXT", "a.txt", "C.log", "README", ".hidden", "x.tar.gz"}) put(in(n), "");
  ASSERT_TRUE(plat::createDirectory(in("Sub.txt")));
  // Joins the entries into one string, with "/" after folders, so that a single comparison checks
  // names, kinds and order. It also expects the listing itself to succeed, even when nothing
  // matches.
  auto names = [&](const char* pattern) {
    std::vector<plat::DirEntry> entries;
    EXPECT_TRUE(plat::listDirectory(dir, pattern, entries)) << pattern;
    std::string out;
    for (const auto& e : entries) out += e.name + (e.isDirectory ? "/ " : " ");
    return out;
  };
  // The order ignores case: C.log stands between b.TXT and README, where a plain byte order would
  // put the capitals before a.txt.
  EXPECT_EQ(names("*"), ".hidden a.txt b.TXT C.log README Sub.txt/ x.tar.gz ");
  EXPECT_EQ(names("*.*"), names("*"));
  EXPECT_EQ(names("*.txt"), "a.txt b.TXT Sub.txt/ ");
  EXPECT_EQ(names("?.TxT"), "a.txt b.TXT ");
  // A trailing dot asks for names without an extension; README is the one name here that has no
  // dot.
  EXPECT_EQ(names("*."), "README ");
  EXPECT_EQ(names("readme"), "README ");
  EXPECT_EQ(names("*.gz"), "x.tar.gz ");
  EXPECT_EQ(names("README.*"), "README ");
  // The last '?' matches nothing at the end of the name, so three-letter extensions still fit.
  EXPECT_EQ(names("?.txt?"), "a.txt b.TXT ");
  // No match is a success with an empty list; the last error alone tells that nothing was found.
  EXPECT_EQ(names("nothing*"), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);

  std::vector<plat::DirEntry> entries;
  EXPECT_FALSE(plat::listDirectory(in("missing"), "*", entries));
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  // The path exists but is a file, which gives a different error from the missing folder above.
  EXPECT_FALSE(plat::listDirectory(in("a.txt"), "*", entries));
  EXPECT_EQ(plat::lastError(), plat::ERROR_DIRECTORY);
}

// Tries the matcher on plain strings, without a file system. For "app?.exe" against "app12.exe",
// '?' takes the 1 and the dot then meets the 2, so it fails. For "*.b" against "a.b.b", stopping
// at the first ".b" leaves text over, so the star has to take more before the match succeeds.
TEST(PlatWildcardTest, WindowsPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything", true},
      {"*.*", "noext", true},
      {"*.exe", "APP.EXE", true},
      {"app?.exe", "app1.exe", true},
      {"app?.exe", "app12.exe", false},
      {"a*b*c", "aXbYc", true},
      // '?' also matches nothing at a dot or at the end, and "name.*" also names "name" alone
      {"app?.exe", "app.exe", true},
      {"ab??", "ab", true},
      {"ab??", "abcde", false},
      {"a?c", "a.c", false},
      {"readme.*", "README", true},
      {"readme.*", "readme.txt", true},
      {"x.?", "x", true},
      {"*.txt", "a.b.txt", true},
      {"*.b", "a.b.b", true},
      {"*.", "a.b.c", false},
      {"a*b*c", "aXbY", false},
      {"*.", "name", true},
      {"*.", "name.ext", false},
      {"\xC3\xA9?.txt", "\xC3\xA9\xC3\xA4.txt", true},  // '?' takes one whole UTF-8 character
      {"*x", "xxxx", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::matchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  // Many stars against a long name that does not match end in good time.
  EXPECT_FALSE(plat::matchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(255, 'a')));
}

}  // namespace

// Covers the checks made before a shared file is used: a link, or write permission for others, on
// the file or on its folder leads to refusal with a reason. The check and the opening call are
// tested side by side because both must refuse the same cases.
TEST_F(PlatFileOpsTest, SharedFilesAreActedOnOnlyWhenPlainOwnAndNotWritableByOthers) {
  const std::string good = in("good.log"), open = in("open.log"), link = in("link.log");
  put(good, "FILE\tC:\\x\n");
  put(open, "FILE\tC:\\x\n");
  // Set with chmod because the umask would normally take the write bits off a newly created file.
  ASSERT_EQ(::chmod(plat::toHostPath(open).c_str(), 0666), 0);
  ASSERT_EQ(::symlink(plat::toHostPath(good).c_str(), plat::toHostPath(link).c_str()), 0);

  std::string why;
  // A file that does not exist yet passes the check.
  EXPECT_TRUE(plat::isSafeSharedFile(in("missing.log").c_str(), &why));
  EXPECT_TRUE(plat::isSafeSharedFile(good.c_str(), &why));
  FILE* f = plat::openSharedFileForReading(good.c_str(), &why);
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  EXPECT_FALSE(plat::isSafeSharedFile(open.c_str(), &why));
  EXPECT_EQ(why, "it is writable by others");
  // The reason is optional; a null pointer is accepted.
  EXPECT_EQ(plat::openSharedFileForReading(open.c_str(), nullptr), nullptr);
  // The link points to good.log, which passed above, so the refusal is due to the link alone.
  EXPECT_FALSE(plat::isSafeSharedFile(link.c_str(), &why));
  EXPECT_EQ(why, "it is a symbolic link");
  EXPECT_EQ(plat::openSharedFileForReading(link.c_str(), &why), nullptr);
  EXPECT_EQ(why, "it is a symbolic link");

  // The folder is checked as the file is.
  ASSERT_TRUE(plat::createDirectory(in("real")));
  put(in("real\\in.log"), "FILE\tC:\\x\n");
  ASSERT_EQ(::symlink(plat::toHostPath(in("real")).c_str(), plat::toHostPath(in("via")).c_str()),
            0);
  EXPECT_TRUE(plat::isSafeSharedFile(in("real\\in.log").c_str(), &why));
  EXPECT_TRUE(plat::isSafeSharedFile(in("absent\\in.log").c_str(), &why));
  // in.log is a plain file that passed through its real folder; just the way to it differs.
  EXPECT_FALSE(plat::isSafeSharedFile(in("via\\in.log").c_str(), &why));
  EXPECT_EQ(why, "its folder is a symbolic link");
  EXPECT_EQ(plat::openSharedFileForReading(in("via\\in.log").c_str(), &why), nullptr);
  EXPECT_EQ(why, "its folder is a symbolic link");
  // The file keeps its mode, so the refusals that follow come from the folder's permissions.
  ASSERT_EQ(::chmod(plat::toHostPath(in("real")).c_str(), 0777), 0);
  EXPECT_FALSE(plat::isSafeSharedFile(in("real\\in.log").c_str(), &why));
  EXPECT_EQ(why, "its folder is writable by others");
  EXPECT_EQ(plat::openSharedFileForReading(in("real\\in.log").c_str(), nullptr), nullptr);
  ASSERT_EQ(::chmod(plat::toHostPath(in("real")).c_str(), 0755), 0);

  // A folder on the way that is a link, below the drive root; the last name itself does not count.
  EXPECT_TRUE(plat::crossesLinkedFolder(in("via\\in.log").c_str()));
  // Forward slashes work as separators, and the folder "deeper" need not exist, as the link "via"
  // comes before it.
  EXPECT_TRUE(plat::crossesLinkedFolder(in("via/deeper/in.log").c_str()));
  EXPECT_FALSE(plat::crossesLinkedFolder(in("via").c_str()));
  EXPECT_FALSE(plat::crossesLinkedFolder(in("real\\in.log").c_str()));
  EXPECT_FALSE(plat::crossesLinkedFolder("C:\\"));
  // A network path has no drive root to start from and gives false, as does the null pointer
  // below.
  EXPECT_FALSE(plat::crossesLinkedFolder("\\\\server\\share\\x"));
  EXPECT_FALSE(plat::crossesLinkedFolder(nullptr));
}

namespace {

// The current folder belongs to the whole process, so the test saves it first and restores it at
// the end; otherwise later tests would start in a folder that is gone.
TEST_F(PlatFileOpsTest, CurrentFolderIsReadInWindowsFormAndCanBeRestored) {
  const std::string before = plat::currentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(plat::setCurrentDirectory(dir));
  EXPECT_EQ(plat::currentDirectory(), dir);
  // Converting the answer back must give the real folder under the machine root, so the two path
  // mappings agree.
  EXPECT_EQ(plat::toHostPath(plat::currentDirectory()), root.hostPath(dir));

  // A current folder that was removed cannot be read.
  ASSERT_TRUE(plat::createDirectory(in("gone")));
  ASSERT_TRUE(plat::setCurrentDirectory(in("gone")));
  // Linux allows removing the folder a process stands in, which leaves it without a readable
  // current path.
  ASSERT_TRUE(plat::removeDirectory(in("gone")));
  EXPECT_EQ(plat::currentDirectory(), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(plat::setCurrentDirectory(before));
  EXPECT_EQ(plat::currentDirectory(), before);
}

}  // namespace

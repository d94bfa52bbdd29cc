/*
 * Checks replaceFile, which puts a finished new file in a target's place, together with the
 * helpers that resolve links, make the new file and clear away leftovers. Content goes through
 * plat::openFile with drive paths, while modes, owners and links are set and read with POSIX calls
 * on the path toHostPath gives, since they belong to the host file. The fixture holds the machine
 * root, so every test starts by making the files it needs. After a refused call lastError is read
 * at once, before another plat call can change it.
 */
#include "plat/FileReplace.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlatFileReplaceTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  // ASSERT_* returns only from the function it stands in, so a failure here ends put but not the
  // test that called it. It also needs a void return type, which is why put reports nothing back.
  static void put(const std::string& path, const std::string& bytes) {
    FILE* f = plat::openFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // The count fwrite returns is not looked at. Small contents sit in the stream's buffer until
    // fclose flushes them, so a failed write shows up here.
    ASSERT_EQ(std::fclose(f), 0);
  }
  // Any failed open gives "<missing>", which keeps an absent file apart from an empty one in a
  // comparison.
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
  // stat follows links, so a link's path yields the mode of the file it leads to. The mask drops
  // the file type and keeps the permission, setuid, setgid and sticky bits. A failed stat gives 0,
  // the same as a file with no bits set.
  static unsigned modeOf(const std::string& path) {
    struct stat st;
    if (::stat(plat::toHostPath(path).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  // chmod is not narrowed by the umask, unlike the mode given to a file at creation, so the tests
  // get exactly the bits they ask for.
  static void setMode(const std::string& path, unsigned mode) {
    ASSERT_EQ(::chmod(plat::toHostPath(path).c_str(), mode), 0);
  }
};

TEST_F(PlatFileReplaceTest, ReplacesKeepingTheTargetsMode) {
  put("C:\\new.tmp", "new");
  put("C:\\target.ini", "old");
  // The two modes differ so that the result tells whose was kept: 0600 on the target afterwards
  // would mean the new file's mode came along with its bytes.
  setMode("C:\\new.tmp", 0600);
  setMode("C:\\target.ini", 0640);
  ASSERT_TRUE(plat::replaceFile("C:\\new.tmp", "C:\\target.ini"));
  EXPECT_EQ(get("C:\\target.ini"), "new");
  EXPECT_EQ(modeOf("C:\\target.ini"), 0640u);
  EXPECT_FALSE(plat::exists("C:\\new.tmp"));
}

TEST_F(PlatFileReplaceTest, AMissingTargetGetsTheModeOfANewFile) {
  put("C:\\new.tmp", "x");
  setMode("C:\\new.tmp", 0600);
  // The umask can only be read by setting another one, so it is changed and put back at once. The
  // value passed in does not matter.
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(plat::replaceFile("C:\\new.tmp", "C:\\fresh.ini"));
  EXPECT_EQ(get("C:\\fresh.ini"), "x");
  // With a umask of 022 this expects 0666 & ~022 = 0644, not the 0600 that new.tmp was given.
  EXPECT_EQ(modeOf("C:\\fresh.ini"), 0666u & ~static_cast<unsigned>(mask));
}

// A symbolic link stays a link, also through a chain of links: the file it finally leads to is
// replaced, keeping its mode. A dangling link's target is created; a loop is refused.
TEST_F(PlatFileReplaceTest, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  ASSERT_TRUE(plat::createDirectory("C:\\real"));
  put("C:\\real\\target.ini", "old");
  setMode("C:\\real\\target.ini", 0640);
  const std::string host = plat::toHostPath("C:\\");
  ASSERT_EQ(::symlink("real/target.ini", (host + "/link1").c_str()), 0);  // relative
  // This link holds an absolute host path, so the chain mixes both kinds: link2 leads to link1
  // absolutely, and link1 to real/target.ini as seen from its own folder.
  ASSERT_EQ(::symlink((host + "/link1").c_str(), (host + "/link2").c_str()), 0);
  // The links hold host paths, yet the answer is a drive path. A path that is no link, or names
  // nothing, comes back unchanged.
  EXPECT_EQ(plat::replacementTarget("C:\\link2"), "C:\\real\\target.ini");
  EXPECT_EQ(plat::replacementTarget("C:\\real\\target.ini"), "C:\\real\\target.ini");
  EXPECT_EQ(plat::replacementTarget("C:\\missing.ini"), "C:\\missing.ini");

  put("C:\\real\\new.tmp", "new");
  setMode("C:\\real\\new.tmp", 0600);
  ASSERT_TRUE(plat::replaceFile("C:\\real\\new.tmp", "C:\\link2"));
  EXPECT_TRUE(plat::isLink("C:\\link2"));
  EXPECT_TRUE(plat::isLink("C:\\link1"));
  EXPECT_EQ(get("C:\\real\\target.ini"), "new");
  EXPECT_EQ(modeOf("C:\\real\\target.ini"), 0640u);

  ASSERT_EQ(::symlink("real/fresh.ini", (host + "/dangling").c_str()), 0);
  put("C:\\real\\new.tmp", "fresh");
  ASSERT_TRUE(plat::replaceFile("C:\\real\\new.tmp", "C:\\dangling"));
  EXPECT_TRUE(plat::isLink("C:\\dangling"));
  EXPECT_EQ(get("C:\\real\\fresh.ini"), "fresh");

  ASSERT_EQ(::symlink("loop2", (host + "/loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", (host + "/loop2").c_str()), 0);
  // A loop has no final file, so the path itself is returned. The refusal comes only from
  // replaceFile below.
  EXPECT_EQ(plat::replacementTarget("C:\\loop1"), "C:\\loop1");
  put("C:\\new.tmp", "x");
  EXPECT_FALSE(plat::replaceFile("C:\\new.tmp", "C:\\loop1"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_CANT_RESOLVE_FILENAME);
  EXPECT_TRUE(plat::isLink("C:\\loop1"));
  // A refused replacement leaves the new file where it was, with its content.
  EXPECT_EQ(get("C:\\new.tmp"), "x");
}

// The replaced file keeps its owner and group: a user's file rewritten by root stays the user's.
TEST_F(PlatFileReplaceTest, TheTargetKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can give a file away";
  put("C:\\user.ini", "old");
  // The test runs as uid 0 here, so new.tmp is made by root and differs from the target in owner.
  // Without a different id the checks below would pass even if ownership were not carried over.
  ASSERT_EQ(::chown(plat::toHostPath("C:\\user.ini").c_str(), 65534, 65534), 0);
  setMode("C:\\user.ini", 0664);
  put("C:\\new.tmp", "new");
  setMode("C:\\new.tmp", 0600);
  ASSERT_TRUE(plat::replaceFile("C:\\new.tmp", "C:\\user.ini"));
  struct stat st;
  ASSERT_EQ(::stat(plat::toHostPath("C:\\user.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(get("C:\\user.ini"), "new");
}

TEST_F(PlatFileReplaceTest, RefusalsLeaveBothFilesAlone) {
  put("C:\\new.tmp", "new");
  setMode("C:\\new.tmp", 0600);
  put("C:\\locked.ini", "old");
  // A plain POSIX rename needs write permission on the folder, not on the file it replaces, so it
  // could succeed over this file. The refusal expected below therefore depends on the target's own
  // mode being looked at.
  setMode("C:\\locked.ini", 0444);
  EXPECT_FALSE(plat::replaceFile("C:\\new.tmp", "C:\\locked.ini"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(get("C:\\locked.ini"), "old");

  ASSERT_TRUE(plat::createDirectory("C:\\folder"));
  EXPECT_FALSE(plat::replaceFile("C:\\new.tmp", "C:\\folder"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED);

  // A missing folder in the target's path is told apart from a missing new file, which gives
  // ERROR_FILE_NOT_FOUND further down.
  EXPECT_FALSE(plat::replaceFile("C:\\new.tmp", "C:\\no such folder\\a.ini"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  // Checked after three refusals, so none of them may have used up new.tmp or left it with another
  // mode, such as the 0444 of locked.ini.
  EXPECT_EQ(get("C:\\new.tmp"), "new");
  EXPECT_EQ(modeOf("C:\\new.tmp"), 0600u);

  // The target is still read-only, so this also fixes the order of the answers: the missing new
  // file is reported, not the denied access.
  EXPECT_FALSE(plat::replaceFile("C:\\gone.tmp", "C:\\locked.ini"));
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
}

// A writer killed between making the new file of a target and the rename leaves that file beside
// the target; it is found from the target alone, and nothing else is touched.
TEST_F(PlatFileReplaceTest, ANewFileLeftBesideItsTargetIsFoundFromTheTarget) {
  ASSERT_TRUE(plat::createDirectory("C:\\host"));
  put("C:\\host\\user.ini", "old");
  const std::string made = plat::createReplacementFile("C:\\host\\user.ini");
  ASSERT_FALSE(made.empty());
  // rfind with position 0 can match only at the start, so a result of 0 means the name has this
  // prefix.
  EXPECT_EQ(made.rfind("C:\\host\\~user.ini.", 0), 0u) << made;
  // Six characters and a four-character ending follow the prefix. The names in the loop below each
  // miss the pattern, for instance with five characters in the middle, a '-' among them, another
  // ending or no '~'.
  EXPECT_EQ(made.size(), std::string("C:\\host\\~user.ini.").size() + 6 + 4);
  const std::string other = plat::createReplacementFile("C:\\host\\other.ini");
  for (const char* name : {"~user.ini.tmp", "~user.ini.abc12.tmp", "~user.ini.abc123.txt",
                           "~user.ini.ab-123.tmp", "user.ini.abc123.tmp", "notes.txt"}) {
    put(std::string("C:\\host\\") + name, "someone's");
  }
  EXPECT_EQ(plat::removeReplacementLeftovers("C:\\host\\user.ini"), 1);
  EXPECT_FALSE(plat::exists(made));
  EXPECT_TRUE(plat::exists(other));
  EXPECT_EQ(get("C:\\host\\user.ini"), "old");
  for (const char* name : {"~user.ini.tmp", "~user.ini.abc12.tmp", "~user.ini.abc123.txt",
                           "~user.ini.ab-123.tmp", "user.ini.abc123.tmp", "notes.txt"}) {
    EXPECT_EQ(get(std::string("C:\\host\\") + name), "someone's") << name;
  }
  // The overload for several targets returns the total: one leftover for other.ini, none for
  // user.ini, whose leftover went above, and none for a folder that does not exist.
  EXPECT_EQ(plat::removeReplacementLeftovers(std::vector<std::string>{
                "C:\\host\\other.ini", "C:\\host\\user.ini", "C:\\missing\\a.ini"}),
            1);
  EXPECT_FALSE(plat::exists(other));
}

}  // namespace

/*
 * Checks the known Windows folders, the creation of temporary files and folders, and the making of
 * private folders. Each test gets a fresh fixture and with it a machine root to work under.
 * Windows paths go into the library, and the results are looked at both through it and, by way of
 * toHostPath, with raw stat and lstat on the host, where modes and links show. The last test is
 * driven by a table: each row spoils a cleared parent folder in one way, then the check and the
 * making must both refuse it for the same reason.
 */
#include "plat/KnownFolders.h"

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlatKnownFoldersTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  // Uses lstat, so a symbolic link counts as an entry itself, even when its target is missing.
  static bool entryExists(const std::string& host) {
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0;
  }

  // Follows links, and keeps the set-id and sticky bits besides the permissions, so a comparison
  // with 0700 is exact. When stat fails, the test is marked failed and the zeroed struct gives 0.
  static mode_t modeOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st.st_mode & 07777;
  }
};

TEST_F(PlatKnownFoldersTest, FoldersHaveTheirWindowsPathsAndExist) {
  // The account name is read at run time, so the table holds for whichever user runs the tests.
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
  // The folder is asked for anew instead of reusing temp: the call itself has to bring back the
  // tree that was just removed.
  EXPECT_TRUE(plat::isDirectory(plat::tempFolder()));
}

TEST_F(PlatKnownFoldersTest, TempFilesAreNewExclusiveAndPrivate) {
  std::string folder = plat::tempFolder();
  std::set<std::string> names;
  // The files stay in place, so each round must find a name that none of the earlier ones took;
  // the set at the end would shrink on a repeat.
  for (int i = 0; i < 20; ++i) {
    std::string f = plat::createTempFile(folder, "tninstall", ".tmp");
    ASSERT_FALSE(f.empty());
    // rfind with position 0 tries only the start of the string, so 0 means that f begins with the
    // folder and the prefix.
    EXPECT_EQ(f.rfind(folder + "\\tninstall", 0), 0u) << f;
    // 1 for the separator, 9 for "tninstall", 4 for ".tmp", which leaves 6 characters that the
    // library picks.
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
  // An empty string is the sign of failure; the reason is in lastError.
  EXPECT_EQ(plat::createTempFile("C:\\missing\\folder", "x"), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(plat::createTempFolder("C:\\missing\\folder", "x"), "");
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  // A prefix may hold neither kind of separator, or the file could land outside the folder asked
  // for.
  for (const char* prefix : {"..\\x", "a/b"}) {
    EXPECT_EQ(plat::createTempFile(plat::tempFolder(), prefix), "");
    EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
  }
  // The suffix is held to the same rule: here the prefix is fine and only the suffix tries to
  // leave the folder.
  EXPECT_EQ(plat::createTempFile(plat::tempFolder(), "x", "\\..\\y"), "");
}

// A private folder (the installer's folder of runs) is made without following a link on the way,
// under a parent of this user or of root that others may not write, and is this user's alone
// (0700). Each refusal names the fault the folder has, and changes nothing that was found: a link's
// target gets no folder, a mode or owner stays as it was. The check alone makes nothing.
TEST_F(PlatKnownFoldersTest, APrivateFolderIsMadeThroughNoLinkAndEachRefusalNamesItsFault) {
  const std::string folder = "C:\\ProgramData\\QuillGroup\\installer-runs";
  // Mapping a drive path also prepares the known folders, so ProgramData is there for the plain
  // mkdir calls below, which make no missing parents.
  const std::string parent = plat::toHostPath("C:\\ProgramData\\QuillGroup");
  const std::string host = plat::toHostPath(folder);
  const std::string elsewhere = root.path() + "/elsewhere";
  // Giving a folder to another user needs root.
  const bool root_user = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void()> spoil;  // from a machine without the parent folder
    const char* fault;            // a part of the reason given
    std::function<bool()> untouched;
  };
  // The returned closure holds copies of the path and the mode, as it is called long after this
  // lambda has returned.
  const auto modeIs = [](const std::string& path, mode_t mode) {
    return [path, mode] { return modeOf(path) == mode; };
  };
  const Case cases[] = {
      {"a link in place of the parent",
       [&] {
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
         ASSERT_EQ(::symlink(elsewhere.c_str(), parent.c_str()), 0);
       },
       "QuillGroup is a symbolic link",
       [&] { return !entryExists(elsewhere + "/installer-runs"); }},
      {"a link in place of the folder",
       [&] {
         ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
         // The target is 0700 and belongs to the running user, so following the link would show
         // nothing wrong; only looking at the link itself does.
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
         ASSERT_EQ(::symlink(elsewhere.c_str(), host.c_str()), 0);
       },
       "it is a symbolic link", modeIs(elsewhere, 0700)},
      {"a file in place of the parent",
       [&] { ASSERT_EQ(::close(::open(parent.c_str(), O_CREAT | O_WRONLY, 0644)), 0); },
       "QuillGroup is not a folder", [] { return true; }},
      {"a parent others may write",
       [&] {
         ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
         // The mode is set by chmod because the umask takes bits away from mkdir: with 022, a 0777
         // would end up as 0755.
         ASSERT_EQ(::chmod(parent.c_str(), 0777), 0);
       },
       "is writable by others (its mode is 0777)", modeIs(parent, 0777)},
      {"a folder others may use",
       [&] {
         ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
         ASSERT_EQ(::mkdir(host.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(host.c_str(), 0777), 0);
       },
       "others may use it: its mode is 0777, not 0700", modeIs(host, 0777)},
      {"a parent of another user",
       [&] {
         ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
         // This row runs as root, whose own parent folder would be accepted, so the owner has to
         // be a third user.
         ASSERT_EQ(::chown(parent.c_str(), 4242, 4242), 0);
       },
       "is owned by another user", [] { return true; }},
      {"a folder of another user",
       [&] {
         ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
         ASSERT_EQ(::mkdir(host.c_str(), 0700), 0);
         ASSERT_EQ(::chown(host.c_str(), 4242, 4242), 0);
       },
       "not owned by the running user", [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from nothing. The unlink covers a parent that is a link or a plain file;
    // results are ignored, as usually only some of these exist.
    plat::testing::removeTree(parent);
    plat::testing::removeTree(elsewhere);
    ::unlink(parent.c_str());
    // Rows that call chown are recognised by the words "another user" in their name, so a new row
    // of that kind needs them too.
    if (std::string(c.name).find("another user") != std::string::npos && !root_user) continue;
    c.spoil();
    // A failed ASSERT inside spoil leaves only that lambda, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    // The check goes first: it must leave the fault in place for the making to meet.
    for (const bool make : {false, true}) {
      std::string why;
      EXPECT_FALSE(make ? plat::makePrivateFolder(folder, &why)
                        : plat::checkPrivateFolder(folder, &why));
      EXPECT_NE(why.find(c.fault), std::string::npos) << why;
      EXPECT_TRUE(c.untouched());
    }
  }
  // Missing, the check passes and makes nothing; made, the folder is private and passes both.
  plat::testing::removeTree(elsewhere);
  ::unlink(parent.c_str());
  plat::testing::removeTree(parent);
  std::string why;
  // Here even the parent is missing, so the making below has two levels to create.
  EXPECT_TRUE(plat::checkPrivateFolder(folder, &why)) << why;
  EXPECT_FALSE(entryExists(parent));
  EXPECT_TRUE(plat::makePrivateFolder(folder, &why)) << why;
  EXPECT_EQ(modeOf(host), 0700u);
  EXPECT_TRUE(plat::checkPrivateFolder(folder, &why)) << why;
  // Making a folder that is already right succeeds and can be repeated.
  EXPECT_TRUE(plat::makePrivateFolder(folder, &why)) << why;
}

}  // namespace

// The log and backup file of an installation over an earlier one that was not removed: the earlier
// records and saved files come first and win where both name one thing; what only the new
// installation did is added.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "actions/PathKey.h"
#include "actions/logs/ActionLogMerge.h"
#include "actions/logs/BackupFile.h"
#include "actions/logs/BackupFileMerge.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

struct MergeCase {
  const char* name;
  std::vector<std::string> earlier;
  std::vector<std::string> newer;
  std::vector<std::string> merged;
};

TEST(ActionLogMerge, TheEarlierRecordsWinAndWhatOnlyTheNewInstallationDidIsAdded) {
  const MergeCase cases[] = {
      {"a file keeps the earlier record, whatever the new one says",
       {"FILE\tOVER\tC:\\Host\\loader.rb", "FILE\tCREATE\tC:\\App\\a.dll"},
       {"FILE\tCREATE\tc:/host/LOADER.rb", "FILE\tOVER\tC:\\App\\a.dll",
        "FILE\tCREATE\tC:\\App\\b.dll"},
       {"FILE\tOVER\tC:\\Host\\loader.rb", "FILE\tCREATE\tC:\\App\\a.dll",
        "FILE\tCREATE\tC:\\App\\b.dll"}},
      {"a folder once, with the larger level count",
       {"DIR\t1\tC:\\App\\bin\\", "DIR\t2\tC:\\Other\\x\\"},
       {"DIR\t3\tC:\\App\\bin\\", "DIR\t1\tC:\\Other\\x\\", "DIR\t1\tC:\\New\\"},
       {"DIR\t3\tC:\\App\\bin\\", "DIR\t2\tC:\\Other\\x\\", "DIR\t1\tC:\\New\\"}},
      {
          "a variable's earlier value wins; additions stay; NONE goes",
          {"ENV\tREPLACE\tTARN_HOME\tC:\\Old", "ENV\tCREATE\tTARN_MODE", "ENV\tADD\tPath\tC:\\App"},
          {"ENV\tREPLACE\ttarn_home\tC:\\App", "ENV\tREPLACE\tTARN_MODE\tdesktop", "ENV\tNONE",
           "ENV\tADD\tLIB\tC:\\App\\lib", "ENV\tCREATE\tTARN_NEW"},
          {"ENV\tREPLACE\tTARN_HOME\tC:\\Old", "ENV\tCREATE\tTARN_MODE", "ENV\tADD\tPath\tC:\\App",
           "ENV\tADD\tLIB\tC:\\App\\lib", "ENV\tCREATE\tTARN_NEW"},
      },
      {"a variable the earlier installation only added to keeps its earlier record alone",
       {"ENV\tADD\tPath\tC:\\App"},
       {"ENV\tREPLACE\tPath\tC:\\Win;C:\\App"},
       {"ENV\tADD\tPath\tC:\\App"}},
      {"an INI key's earlier value wins (file, section and key without regard to case)",
       {"INI\tREPLACE\tC:\\Host\\host.ini\tGeneral\tLast\told",
        "INI\tCREATE\tC:\\Host\\host.ini\tGeneral\tViewer\tC:\\App\\v.exe"},
       {"INI\tREPLACE\tc:\\host\\HOST.INI\tgeneral\tLAST\ttarn",
        "INI\tREPLACE\tC:\\Host\\host.ini\tGeneral\tViewer\tC:\\App\\v.exe",
        "INI\tCREATE\tC:\\Host\\host.ini\tPaths\tTarn\tC:\\App", "INI\tNONE"},
       {"INI\tREPLACE\tC:\\Host\\host.ini\tGeneral\tLast\told",
        "INI\tCREATE\tC:\\Host\\host.ini\tGeneral\tViewer\tC:\\App\\v.exe",
        "INI\tCREATE\tC:\\Host\\host.ini\tPaths\tTarn\tC:\\App"}},
      {"links, firewall rules and registry values once; text edits each time",
       {"SHORTCUT\tCREATE\tC:\\Menu\\App.lnk", "FIREWALL\tPORT\t5000\tTCP;UDP\tRender",
        "MODIFYFILE\tADDAFTER\tC:\\Host\\l.txt\tC:\\App\\add.mod",
        "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Tarn\tPath"},
       {"SHORTCUT\tCREATE\tc:\\menu\\app.LNK", "FIREWALL\tPORT\t5000\tTCP;UDP\tRender",
        "FIREWALL\tAPP\tC:\\App\\v.exe", "MODIFYFILE\tADDAFTER\tC:\\Host\\l.txt\tC:\\App\\add.mod",
        "REGVAL\thkey_local_machine\tSoftware/Tarn\tpath"},
       {"SHORTCUT\tCREATE\tC:\\Menu\\App.lnk", "FIREWALL\tPORT\t5000\tTCP;UDP\tRender",
        "MODIFYFILE\tADDAFTER\tC:\\Host\\l.txt\tC:\\App\\add.mod",
        "REGVAL\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Tarn\tPath", "FIREWALL\tAPP\tC:\\App\\v.exe",
        "MODIFYFILE\tADDAFTER\tC:\\Host\\l.txt\tC:\\App\\add.mod"}},
      {"a link is a file: a link one installation made and the other saved and replaced is one",
       {"SHORTCUT\tCREATE\tC:\\Menu\\Made.lnk", "FILE\tOVER\tC:\\Menu\\Saved.lnk"},
       {"FILE\tOVER\tc:\\menu\\made.LNK", "SHORTCUT\tCREATE\tC:\\Menu\\Saved.lnk",
        "FILE\tOVER\tC:\\Menu\\New.lnk"},
       {"SHORTCUT\tCREATE\tC:\\Menu\\Made.lnk", "FILE\tOVER\tC:\\Menu\\Saved.lnk",
        "FILE\tOVER\tC:\\Menu\\New.lnk"}},
      {"a registry key once, with the larger level count",
       {"REGKEY\t1\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Tarn\\Desk"},
       {"REGKEY\t2\tHKEY_LOCAL_MACHINE\tSOFTWARE\\TARN\\Desk", "REGKEY\t1\tHKEY_CURRENT_USER\tX"},
       {"REGKEY\t2\tHKEY_LOCAL_MACHINE\tSOFTWARE\\Tarn\\Desk", "REGKEY\t1\tHKEY_CURRENT_USER\tX"}},
      {"lines a revert alone reads, and unknown lines, go",
       {"EXISTED\tC:\\App\\a.dll", "FILE\tCREATE\tC:\\App\\a.dll", "garbage"},
       {"EXISTED\tC:\\App\\b.dll", "FILE\tCREATE\tC:\\App\\b.dll", "REGVAL\tonly two"},
       {"FILE\tCREATE\tC:\\App\\a.dll", "FILE\tCREATE\tC:\\App\\b.dll"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ActionLogMergeResult result = mergeActionLogRecords(c.earlier, c.newer);
    EXPECT_EQ(result.records, c.merged);
  }

  const ActionLogMergeResult files =
      mergeActionLogRecords({"FILE\tOVER\tC:\\Host\\loader.rb", "DIR\t1\tC:\\App\\"},
                            {"FILE\tCREATE\tC:\\App\\b.dll", "FILE\tOVER\tC:\\Host\\loader.rb"});
  EXPECT_EQ(files.earlierFiles, (std::unordered_set<std::string>{pathKey("C:\\Host\\loader.rb")}));
  EXPECT_EQ(files.newerFiles, (std::unordered_set<std::string>{pathKey("C:\\App\\b.dll"),
                                                               pathKey("C:\\Host\\loader.rb")}));
  // The new backup file's copy of a link the earlier installation made is not the state before.
  const ActionLogMergeResult links =
      mergeActionLogRecords({"SHORTCUT\tCREATE\tC:\\Menu\\A.lnk"}, {"FILE\tOVER\tC:\\Menu\\A.lnk"});
  EXPECT_EQ(links.earlierFiles, (std::unordered_set<std::string>{pathKey("C:\\Menu\\A.lnk")}));
  EXPECT_EQ(links.newerFiles, (std::unordered_set<std::string>{pathKey("C:\\Menu\\A.lnk")}));
}

class BackupFileMergeTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;

  void write(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(root.hostPath(windowsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string read(const std::string& windowsPath) {
    std::ifstream in(root.hostPath(windowsPath), std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // A backup file of the files at those paths as they are now, each with the checksum of the
  // content an installation is about to write over it (as the copy step saves them).
  void makeBackup(const std::string& at,
                  const std::vector<std::pair<std::string, std::string>>& filesAndNewContent,
                  std::string* table = nullptr) {
    BackupFile backup;
    ASSERT_EQ(backup.openWrite(at.c_str()), 0);
    for (const auto& [file, content] : filesAndNewContent) {
      const uint32_t sum =
          contentChecksum(reinterpret_cast<const unsigned char*>(content.data()), content.size());
      ASSERT_TRUE(backup.addFile(file.c_str(), 1560, sum, true).isEmpty());
    }
    ASSERT_EQ(backup.close(), 0);
    if (table) *table = backup.tableDigest();
  }
  int restore(const std::string& at) {
    BackupFile backup;
    if (backup.openRead(at.c_str()) != 0) return -2;
    return backup.restore(nullptr, nullptr);
  }
};

TEST_F(BackupFileMergeTest, TheEarlierCopiesComeBackOverWhatTheNewInstallationWrote) {
  // The first installation saved the user's loader; the second one saved the first one's loader
  // (which the merge leaves out) and the user's settings.
  write("C:\\loader.rb", "user's loader");
  write("C:\\settings.cfg", "user's settings");
  makeBackup("C:\\first.bak", {{"C:\\loader.rb", "first version"}});
  write("C:\\loader.rb", "first version");
  makeBackup("C:\\second.bak", {{"C:\\loader.rb", "second version, longer"},
                                {"C:\\settings.cfg", "installed settings"}});
  write("C:\\loader.rb", "second version, longer");
  write("C:\\settings.cfg", "installed settings");

  ASSERT_TRUE(mergeBackupFiles("C:\\first.bak", "C:\\second.bak", "C:\\merged.bak",
                               {pathKey("C:\\LOADER.rb")}, {pathKey("c:/loader.rb")}));
  EXPECT_EQ(restore("C:\\merged.bak"), 0);
  EXPECT_EQ(read("C:\\loader.rb"), "user's loader");
  EXPECT_EQ(read("C:\\settings.cfg"), "user's settings");

  // Without the refresh, the earlier entry keeps the first version's checksum: the loader the
  // second installation wrote counts as changed by the user and is left.
  write("C:\\loader.rb", "second version, longer");
  ASSERT_TRUE(mergeBackupFiles("C:\\first.bak", "C:\\second.bak", "C:\\stale.bak",
                               {pathKey("C:\\loader.rb")}, {}));
  EXPECT_EQ(restore("C:\\stale.bak"), 0);
  EXPECT_EQ(read("C:\\loader.rb"), "second version, longer");
}

TEST_F(BackupFileMergeTest, MissingAndCutInputsGiveTheirWholeEntries) {
  write("C:\\a.txt", std::string(70000, 'a'));
  write("C:\\b.txt", "bee");
  makeBackup("C:\\whole.bak", {{"C:\\a.txt", "new a"}, {"C:\\b.txt", "new b"}});
  const std::string whole = read("C:\\whole.bak");
  // Cut inside b's data (before the end marker, the digests of two entries and their footer): a
  // is whole, b is not.
  const size_t after = 3 + (8 + 4 + 2 * 24 + 16) + 16;
  write("C:\\cut.bak", whole.substr(0, whole.size() - after - 2));
  ASSERT_EQ(std::remove(root.hostPath("C:\\a.txt").c_str()), 0);
  ASSERT_EQ(std::remove(root.hostPath("C:\\b.txt").c_str()), 0);

  ASSERT_TRUE(mergeBackupFiles("C:\\cut.bak", "C:\\missing.bak", "C:\\out.bak", {}, {}));
  EXPECT_EQ(restore("C:\\out.bak"), 0);
  EXPECT_EQ(read("C:\\a.txt"), std::string(70000, 'a'));
  EXPECT_EQ(read("C:\\b.txt"), "<missing>");

  // Two missing inputs give an empty backup file that restores nothing.
  ASSERT_TRUE(mergeBackupFiles("C:\\none1.bak", "C:\\none2.bak", "C:\\empty.bak", {}, {}));
  EXPECT_EQ(restore("C:\\empty.bak"), 0);
  EXPECT_TRUE(isBackupFile("C:\\empty.bak"));
}

// The merged file keeps the digests of its entries: one that matched its input's digest comes
// back, one that did not (a byte of its data changed) stays damaged and is never given back, and
// so is every entry of an earlier file that should keep digests and has lost them, and every entry
// of an earlier file whose table is not the one its log names (the file written anew, a copy with
// other bytes, its table computed again). The merged file's table is the one the merge reports.
TEST_F(BackupFileMergeTest, ADamagedSavedCopyStaysDamagedThroughTheMerge) {
  write("C:\\a.txt", "planted a");
  write("C:\\b.txt", "the user's b");
  makeBackup("C:\\rewritten.bak", {{"C:\\a.txt", "new a"}, {"C:\\b.txt", "new b"}});
  write("C:\\a.txt", "the user's a");
  std::string table;
  makeBackup("C:\\earlier.bak", {{"C:\\a.txt", "new a"}, {"C:\\b.txt", "new b"}}, &table);
  std::string damaged = read("C:\\earlier.bak");
  const size_t inA = damaged.find("the user's a") + 4;
  damaged[inA] = 'X';
  write("C:\\damaged.bak", damaged);
  const std::string whole = read("C:\\earlier.bak");
  write("C:\\undigested.bak", whole.substr(0, whole.rfind(std::string("\x01\0\0", 3)) + 3));
  struct Case {
    const char* earlier;
    bool keepsDigests;
    std::string table;  // the digest of its table that the earlier log names
    bool aBack;
    bool bBack;
  } cases[] = {
      {"C:\\earlier.bak", true, "", true, true},
      {"C:\\damaged.bak", true, "", false, true},
      {"C:\\undigested.bak", false, "", true, true},
      {"C:\\undigested.bak", true, "", false, false},
      {"C:\\earlier.bak", true, table, true, true},
      {"C:\\rewritten.bak", true, table, false, false},
      {"C:\\undigested.bak", false, table, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.earlier) + (c.keepsDigests ? " keeping digests" : "") +
                 (c.table.empty() ? "" : " with its table named"));
    std::string merged;
    ASSERT_TRUE(mergeBackupFiles(c.earlier, "C:\\none.bak", "C:\\merged.bak", {}, {},
                                 c.keepsDigests, c.table, &merged));
    ASSERT_EQ(std::remove(root.hostPath("C:\\a.txt").c_str()), 0);
    ASSERT_EQ(std::remove(root.hostPath("C:\\b.txt").c_str()), 0);
    BackupFile backup;
    ASSERT_EQ(backup.openRead("C:\\merged.bak"), 0);
    backup.requireTableDigest(merged);
    EXPECT_EQ(backup.restore(nullptr, nullptr, false, true), c.aBack && c.bBack ? 0 : -1);
    backup.close();
    EXPECT_EQ(read("C:\\a.txt"), c.aBack ? "the user's a" : "<missing>");
    EXPECT_EQ(read("C:\\b.txt"), c.bBack ? "the user's b" : "<missing>");
    write("C:\\a.txt", "the user's a");
    write("C:\\b.txt", "the user's b");
  }
}

}  // namespace

// An older installation removed before a new one: it is uninstalled from its own action log on a
// second engine with its files, folders, own log and backup file saved first, and a failed new
// installation is reverted back to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ActionsTestSupport.h"
#include "actions/logs/BackupFile.h"
#include "engine/InstallerError.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace {

const char kAppDir[] = "C:\\Program Files\\Fixture App";

// A backup file with no entries: its header line, a NUL and the end marker.
std::string emptyBackupFile() {
  return std::string(kBackupFileHeader) + std::string(1, '\0') + std::string("\x01\x00\x00", 3);
}

// The fixture product with an old backup file among its files; `readme` replaces the readme's
// content.
std::string product(const plat::testing::ScopedTempFolder& temp, const std::string& readme) {
  const std::string script =
      copyFixtureProduct(temp, {{"<FN Dest=\"[APPDIR]\">files/docs/readme.txt</FN>",
                                 "<FN Dest=\"[APPDIR]\">files/docs/readme.txt</FN>"
                                 "<FN Dest=\"[APPDIR]\\old\">files/old/saved.bak</FN>"}});
  std::filesystem::create_directories(temp.file("product/files/old"));
  writeHostFile(temp.file("product/files/old/saved.bak"), emptyBackupFile());
  writeHostFile(temp.file("product/files/docs/readme.txt"), readme);
  return packProduct(temp, script);
}

TEST(ActionsOtherInstallation, AFailedUpgradeIsRevertedToTheOldInstallation) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder first("upgrade-v1");
  plat::testing::ScopedTempFolder second("upgrade-v2");
  {
    EngineRun install;
    ASSERT_EQ(install.install(product(first, "version 1\n"), [&] { return install.walk(); }), 0);
    ASSERT_EQ(install.engine.errorFlag, 0);
  }
  const MachineSnapshot installed = takeSnapshot({cleanupLogFolder()});
  ASSERT_EQ(readMachineFile(std::string(kAppDir) + "\\old\\saved.bak"), emptyBackupFile());

  // Version 2 removes version 1 (registered: ShouldUninstall is set) with a backup, then fails.
  EngineRun upgrade;
  upgrade.engine.stage = [&upgrade](int bit) {
    return bit == Wini::kStageFirewall ? 1 : upgrade.engine.runOwnStage(bit, &upgrade.ui);
  };
  upgrade.install(product(second, "version 2\n"), [&] {
    upgrade.walk();
    return 0;
  });
  EXPECT_TRUE(upgrade.log.hasLineContaining("Uninstalling \"Fixture App\""));
  EXPECT_FALSE(upgrade.log.hasLineContaining("Skipping creation of uninstall backup file"));
  EXPECT_FALSE(upgrade.log.hasLineContaining("ERROR: Failed to create uninstall backup of files"));
  ASSERT_EQ(upgrade.engine.uninstallBackups.count(), 1);
  EXPECT_STREQ(upgrade.engine.uninstallBackups.at(0).first.text(), "Fixture App");
  // The old backup file among the installed files, the old action log and its backup file were
  // set aside.
  ASSERT_EQ(upgrade.engine.tempCopies.count(), 3);
  EXPECT_STREQ(upgrade.engine.tempCopies.at(0).first.text(),
               (std::string(kAppDir) + "\\old\\saved.bak").c_str());

  // The revert put back version 1 whole: files, folders, the backup file among them, its log.
  EXPECT_EQ(snapshotDifference(installed, takeSnapshot({cleanupLogFolder()})), "");
  EXPECT_EQ(readMachineFile(std::string(kAppDir) + "\\readme.txt"), "version 1\n");

  // The temporary files of the saved installation went with the revert that put it back whole.
  const std::string saved = upgrade.engine.uninstallBackups.at(0).second.text();
  EXPECT_FALSE(plat::exists(saved));
  upgrade.engine.closeActionLog();
  EXPECT_FALSE(plat::exists(saved));
}

// Without the backup mode nothing is saved; a log whose script is gone stops the start-up of the
// second engine before anything is uninstalled.
TEST(ActionsOtherInstallation, NoBackupWithoutTheModeAndNothingUninstalledWithoutTheScript) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("other");
  {
    EngineRun install;
    ASSERT_EQ(install.install(product(temp, "v1\n"), [&] { return install.walk(); }), 0);
  }
  const std::string log = std::string(kAppDir) + "\\uninstall\\install.log";
  const std::string script = std::string(kAppDir) + "\\uninstall\\install.xml";
  const std::string saved = readMachineFile(script);
  ASSERT_TRUE(plat::removeFile(script));
  CapturingConsole console;
  {
    TestWini engine;
    engine.setDebugLog(&console, 3);
    try {
      engine.uninstallOtherProduct(nullptr, "Fixture App", nullptr, true);
      ADD_FAILURE() << "no error";
    } catch (const InstallerError& error) {
      EXPECT_EQ(std::string(error.getMessage()),
                "ERROR: Unable to read installation file (" + script + ")");
    }
    EXPECT_EQ(engine.uninstallBackups.count(), 0);
  }
  EXPECT_TRUE(plat::exists(std::string(kAppDir) + "\\readme.txt"));
  EXPECT_TRUE(plat::exists(log));
  writeMachineFile(script, saved);

  {
    TestWini engine;
    engine.setDebugLog(&console, 3);
    engine.modeFlags = 0;  // no backups
    EXPECT_EQ(engine.uninstallOtherProduct(nullptr, "Fixture App", nullptr, true), 0);
    EXPECT_EQ(engine.uninstallBackups.count(), 0);
  }
  EXPECT_TRUE(
      console.hasLineContaining("Skipping creation of uninstall backup file for \"Fixture App\""));
  EXPECT_FALSE(plat::exists(std::string(kAppDir) + "\\readme.txt"));
}

// The revert makes the old installation's folders again from the folders list: a backup whose list
// could not be written is a failed backup, not a good one without folders.
TEST(ActionsOtherInstallation, ABackupWhoseFoldersListCannotBeWrittenFails) {
  plat::testing::ScopedMachineRoot root;
  writeMachineFile("C:\\Old\\a.txt", "a");
  writeMachineFile("C:\\Work\\install.log",
                   "DIR\t1\tC:\\Old\\Empty\r\nFILE\tCREATE\tC:\\Old\\a.txt\r\n");
  writeMachineFile("C:\\Work\\blocker", "a file, not a folder");
  struct Case {
    const char* name;
    const char* foldersList;
    bool backedUp;
  } cases[] = {
      {"list written", "C:\\Work\\dirs.txt", true},
      {"parent of the list is a file", "C:\\Work\\blocker\\dirs.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWini engine;
    EXPECT_EQ(engine.backupInstalledFiles(nullptr, "C:\\Work\\files.bak", c.foldersList,
                                          "C:\\Work\\install.log"),
              c.backedUp);
    if (c.backedUp) {
      EXPECT_EQ(readMachineFile(c.foldersList), "C:\\Old\\Empty\r\n");
    }
  }
}

}  // namespace

// Undoing an installation of the fixture product: its uninstallation from the action log, the
// revert after a failure injected at each file and at each stage of the copy step, and the replay
// of a log written by hand for the records the fixture does not make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionsTestSupport.h"
#include "actions/RecursiveDeleteGuard.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/SystemEnvironment.h"
#include "actions/logs/ActionLogWriter.h"
#include "engine/CreateRegistryKey.h"
#include "engine/ReportList.h"
#include "plat/DiskSpace.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "plat/Paths.h"
#include "plat/RegistryAccess.h"
#include "plat/RegistryIo.h"
#include "plat/testing/ScopedMachineRoot.h"

namespace fs = std::filesystem;

namespace {

const char kAppDir[] = "C:\\Program Files\\Fixture App";
const char kActionLog[] = "C:\\Program Files\\Fixture App\\uninstall\\install.log";
const char kLoader[] = "C:\\Host App\\plugins\\loader.rb";
const char kHostSettings[] = "C:\\Host App\\plugins\\settings.cfg";
const char kProductKey[] =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fixture App";

// A machine file's name in a snapshot.
std::string snapshotName(const std::string& windowsPath) {
  return fs::relative(plat::toHostPath(windowsPath), plat::machineRoot()).generic_string();
}

// The host program whose two files the product replaces, and the snapshot before installing.
MachineSnapshot prepareHost() {
  writeMachineFile(kLoader, "# the user's own loader\n");
  writeMachineFile(kHostSettings, "user = yes\n");
  return takeSnapshot({cleanupLogFolder()});
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& each : lines) {
    if (each == line) return true;
  }
  return false;
}

TEST(ActionsUninstall, ReturnsTheMachineToItsSnapshotExceptWhatTheUserMade) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("uninstall");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  MachineSnapshot expected = prepareHost();
  {
    EngineRun install;
    ASSERT_EQ(install.install(payload, [&] { return install.walk(); }), 0);
    ASSERT_EQ(install.engine.errorFlag, 0);
  }
  std::string registration;
  ASSERT_EQ(plat::exportRegistryText(kProductKey, registration), 0u);

  // After the installation the user edits a replaced host file and keeps a file of their own in a
  // folder the installation created.
  writeMachineFile(kLoader, "# edited after the installation\n");
  const std::string userFile = std::string(kAppDir) + "\\extras\\my notes.txt";
  writeMachineFile(userFile, "mine\n");
  const MachineSnapshot edited = takeSnapshot({cleanupLogFolder()});

  EngineRun uninstall;
  EXPECT_EQ(uninstall.uninstall(kActionLog, [&] { return uninstall.walk(); }), 0);
  EXPECT_EQ(uninstall.engine.reportList->count(), 0);
  const std::vector<std::string> lines = uninstall.logLines();
  EXPECT_TRUE(hasLine(lines, std::string("Left ") + kLoader));
  EXPECT_TRUE(hasLine(lines, std::string("Restore ") + kHostSettings));
  EXPECT_TRUE(hasLine(lines, std::string("Left ") + kAppDir + "\\extras"));
  EXPECT_TRUE(hasLine(lines, std::string("Delete ") + kAppDir + "\\bin\\engine.dll"));
  EXPECT_TRUE(hasLine(lines, std::string("Remove ") + kAppDir + "\\data"));

  // What stays: the user's edit, their file and the folders holding it.
  for (const std::string& kept : {std::string(kLoader), userFile}) {
    expected[snapshotName(kept)] = edited.at(snapshotName(kept));
  }
  expected[snapshotName(kAppDir)] = "folder";
  expected[snapshotName(std::string(kAppDir) + "\\extras")] = "folder";
  EXPECT_EQ(snapshotDifference(expected, takeSnapshot({cleanupLogFolder()})), "");
}

// A stage that makes registry keys as the copy step's stages do, each key's record before the key:
// HKCU\Software\Fixture App\Settings (two new levels), then HKCU\Software\Fixture App\Locked,
// which the test's registry refuses. Its result is the stage's.
int makeRegistryKeys(TestWini& engine) {
  struct Key {
    int levels;
    const char* path;
    const char* parent;
    const char* name;
  } keys[] = {
      {2, "Software\\Fixture App\\Settings", "Software", "Fixture App"},
      {0, nullptr, "Software\\Fixture App", "Settings"},
      {1, "Software\\Fixture App\\Locked", "Software\\Fixture App", "Locked"},
  };
  for (const Key& key : keys) {
    if (key.path &&
        !writeRegKeyRecord(engine.actionLogSink, key.levels, "HKEY_CURRENT_USER", key.path)
             .isEmpty()) {
      return 1;
    }
    if (createRegistryKey("HKEY_CURRENT_USER", key.parent, key.name) != 0) return 1;
  }
  return 0;
}

// A failure at each new file (a folder in the way), at each stage, at a registry key refused during
// the copy step and at points spread over all the bytes the copy step writes (the disk full): the
// copy step reports it, the script's revert runs, and the machine is back at its snapshot with the
// user's replaced files restored.
TEST(ActionsUninstall, RevertAfterAFailureAtEachFileAndStageReturnsTheMachineToItsSnapshot) {
  const std::vector<std::string> newFiles = {"uninstall\\install.xml",
                                             "data\\deep\\nested\\table.dat",
                                             "readme.txt",
                                             "conf\\settings.ini",
                                             "bin\\helper.exe",
                                             "bin\\engine.dll",
                                             "extras\\notes.txt"};
  struct Case {
    std::string name;
    std::string blocked;      // a file whose place a folder takes before the installation
    int stage = 0;            // the stage that fails
    bool refusedKey = false;  // the environment stage makes keys, one of which is refused
    int64_t diskSpace = -1;   // the bytes the copy step may write (-1: no limit)
  };
  std::vector<Case> cases;
  for (const std::string& file : newFiles) {
    // The uninstall folder is emptied by the script's wildcards with its folders: a folder put
    // there in the way of a file goes with it.
    if (file == "uninstall\\install.xml") continue;
    cases.push_back({"folder in the way of " + file, std::string(kAppDir) + "\\" + file});
  }
  for (int stage : {Wini::kStageEnvironment, Wini::kStageIniFiles, Wini::kStageFileModifications,
                    Wini::kStageShortcuts, Wini::kStageFirewall, Wini::kStageAdditionalInstall}) {
    cases.push_back({"stage " + std::to_string(stage), "", stage});
  }
  cases.push_back({"registry key refused", "", 0, true});

  plat::testing::ScopedTempFolder temp("revert");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  // The bytes a whole copy step writes; the disk is full at points spread over them.
  int64_t copyBytes = 0;
  {
    plat::testing::ScopedMachineRoot root;
    prepareHost();
    EngineRun run;
    const int64_t plenty = int64_t(1) << 40;
    run.engine.beforeCopy = [] { plat::setSimulatedDiskSpace(plenty); };
    run.engine.afterCopy = [&] {
      copyBytes = plenty - plat::simulatedDiskSpace();
      plat::setSimulatedDiskSpace(-1);
    };
    ASSERT_EQ(run.install(payload, [&] { return run.walk(); }), 0);
    ASSERT_EQ(run.engine.errorFlag, 0);
  }
  ASSERT_GT(copyBytes, 0);
  constexpr int kDiskPoints = 24;
  for (int point = 0; point < kDiskPoints; ++point) {
    const int64_t space = copyBytes * point / kDiskPoints;
    cases.push_back({"disk full after " + std::to_string(space) + " bytes", "", 0, false, space});
  }

  int survived = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    if (!c.blocked.empty()) fs::create_directories(plat::toHostPath(c.blocked));
    const MachineSnapshot before = prepareHost();

    EngineRun run;
    run.engine.stage = [&](int bit) {
      if (c.refusedKey && bit == Wini::kStageEnvironment) {
        const int result = makeRegistryKeys(run.engine);
        std::string made;  // the keys before the refused one are there until the revert
        EXPECT_EQ(plat::exportRegistryText("HKCU\\Software\\Fixture App\\Settings", made), 0u);
        EXPECT_NE(result, 0);
        return result;
      }
      return bit == c.stage ? 1 : 0;
    };
    // The full disk and the refused key last as long as the copy step.
    run.engine.beforeCopy = [&] {
      if (c.refusedKey) plat::setRegistryDeniedKeys({"HKCU\\Software\\Fixture App\\Locked"});
      plat::setSimulatedDiskSpace(c.diskSpace);
    };
    run.engine.afterCopy = [] {
      plat::setSimulatedDiskSpace(-1);
      plat::setRegistryDeniedKeys({});
    };
    run.install(payload, [&] { return run.walk(); });

    char installError[8] = {};
    run.engine.getVariable("INSTALL_ERROR", installError, sizeof installError);
    EXPECT_STREQ(installError, "1");
    EXPECT_TRUE(run.log.hasLineContaining("Reverting installation!"));
    EXPECT_NE(run.engine.hasErrors(), 0);
    const std::string difference = snapshotDifference(before, takeSnapshot({cleanupLogFolder()}));
    EXPECT_EQ(difference, "");
    std::string key;
    EXPECT_NE(plat::exportRegistryText(kProductKey, key), 0u);  // never registered
    if (difference.empty()) ++survived;
  }
  std::printf("revert after an injected failure: %d of %zu points left the snapshot\n", survived,
              cases.size());
}

// A revert that cannot undo every record (a file of the product the user's folder has taken the
// place of) fails and names the command that finishes it: the action log and backup file it names
// stay in their places. Once the user has moved their folder away, that command (the recovery it
// runs first) rolls the installation back, and the machine is as it was.
TEST(ActionsUninstall, ARevertThatCannotFinishKeepsTheLogItNamesForTheCommandThatFinishesIt) {
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder temp("unfinished-revert");
  const std::string payload = packProduct(temp, fixturePath("product/install.xml"));
  const MachineSnapshot before = prepareHost();
  const std::string readme = std::string(kAppDir) + "\\readme.txt";
  {
    EngineRun run;
    // The last stage fails, after the user's folder took the place of an installed file.
    run.engine.stage = [&](int bit) {
      if (bit != Wini::kStageAdditionalInstall) return run.engine.runOwnStage(bit, &run.ui);
      EXPECT_TRUE(plat::removeFile(readme));
      writeMachineFile(readme + "\\mine.txt", "the user's\n");
      return 1;
    };
    run.install(payload, [&] { return run.walk(); });
    EXPECT_TRUE(
        hasLine(run.logLines(), "FAILED to delete " + readme + ": Access is denied (error 5)"));
    const std::string finish = std::string("-uninstallFile=\"") + kActionLog + "\"";
    bool named = false;
    for (const std::string& line : run.logLines()) {
      named = named ||
              (line.rfind("ERROR: The installation could not be reverted completely.", 0) == 0 &&
               line.size() >= finish.size() &&
               line.compare(line.size() - finish.size(), finish.size(), finish) == 0);
    }
    EXPECT_TRUE(named);
  }
  EXPECT_TRUE(plat::exists(kActionLog));
  EXPECT_TRUE(plat::exists(std::string(kAppDir) + "\\uninstall\\backup.dat"));

  ASSERT_TRUE(plat::removeFile(readme + "\\mine.txt"));
  ASSERT_TRUE(plat::removeDirectory(readme));
  TestWini engine;
  bool rolledBack = false;
  EXPECT_EQ(engine.recoverStoppedRuns("", kActionLog, nullptr, &rolledBack), 0);
  EXPECT_TRUE(rolledBack);
  EXPECT_EQ(snapshotDifference(before, takeSnapshot({cleanupLogFolder()})), "");
}

// A log written by hand: key paths with either separator, a value, a file already gone, and an
// OVER file whose backup is missing: the user's only remaining version of it, left in place and
// reported, and the uninstallation fails.
TEST(ActionsUninstall, ReplaysRecordsTheFixtureDoesNotMake) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Quill\\Viewer\\Recent]\r\n"
                                     "\"Last\"=\"a\"\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Quill\\Tools]\r\n"
                                     "\"Keep\"=\"b\"\r\n\"Drop\"=\"c\"\r\n"),
            0u);
  writeMachineFile("C:\\Apps\\Hand\\over.txt", "installed\n");
  writeMachineFile("C:\\Apps\\Hand\\made.txt", "installed\n");
  writeMachineFile("C:\\Apps\\Hand\\Sub\\deep.txt", "installed\n");
  writeMachineFile("C:\\Scripts\\hand.xml", readHostFile(fixturePath("product/install.xml")));
  writeMachineFile("C:\\Scripts\\hand.log",
                   "C:\\Scripts\\hand.xml\r\n"
                   "C:\\Apps\\Hand\\missing-backup.dat\r\n"
                   "NUMVARS\t0\r\n"
                   "DIR\t2\tC:\\Apps\\Hand\\Sub\\\r\n"
                   "FILE\tCREATE\tC:\\Apps\\Hand\\made.txt\r\n"
                   "FILE\tCREATE\tC:\\Apps\\Hand\\Sub\\deep.txt\r\n"
                   "FILE\tCREATE\tC:\\Apps\\Hand\\gone.txt\r\n"
                   "FILE\tOVER\tC:\\Apps\\Hand\\over.txt\r\n"
                   "REGKEY\t2\tHKEY_CURRENT_USER\tSoftware/Quill/Viewer/Recent\r\n"
                   "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Quill\\Tools\tDrop\r\n");

  EngineRun run;
  run.uninstall("C:\\Scripts\\hand.log", [&] { return run.walk(); });
  const std::vector<std::string> lines = run.logLines();
  EXPECT_TRUE(hasLine(lines, "Missing C:\\Apps\\Hand\\gone.txt"));
  EXPECT_TRUE(hasLine(lines, "Left C:\\Apps\\Hand\\over.txt: its saved copy could not be read"));
  EXPECT_EQ(readMachineFile("C:\\Apps\\Hand\\over.txt"), "installed\n");
  EXPECT_FALSE(plat::exists("C:\\Apps\\Hand\\made.txt"));
  EXPECT_FALSE(plat::exists("C:\\Apps\\Hand\\Sub"));
  EXPECT_TRUE(plat::exists("C:\\Apps"));  // not created by the installation
  char uninstallError[8] = {};
  run.engine.getVariable("UNINSTALL_ERROR", uninstallError, sizeof uninstallError);
  EXPECT_STREQ(uninstallError, "1");
  std::string text;
  ASSERT_EQ(plat::exportRegistryText("HKCU\\Software\\Quill", text), 0u);
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quill]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quill\\Tools]\r\n\"Keep\"=\"b\"\r\n\r\n");
}

// Records the registry refuses to undo fail the uninstallation, and say so; records whose change
// is gone already (or made none) have nothing left to undo and do not.
TEST(ActionsUninstall, ARecordTheRegistryRefusesFailsTheUninstallationOneAlreadyUndoneDoesNot) {
  const char kEnvironment[] =
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  struct Case {
    const char* name;
    std::string record;  // the log's one record
    bool fails;
    std::string line;    // a line the replay shows
    std::string reason;  // the run's reason ("" for one that does not fail)
  };
  const std::vector<Case> cases = {
      {"a value the registry refuses to delete",
       "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Locked\tDrop", true,
       "FAILED to delete registry value HKEY_CURRENT_USER\\Software\\Locked\\Drop: Access is "
       "denied (error 5)",
       "Could not delete the registry value HKEY_CURRENT_USER\\Software\\Locked\\Drop: Access is "
       "denied (error 5)"},
      {"a value gone already", "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Open\tGone", false, "", ""},
      {"a value whose key is gone", "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Nowhere\tGone", false, "",
       ""},
      {"a variable the registry refuses to delete", "ENV\tCREATE\tTARN_LOCKED", true,
       "FAILED to remove TARN_LOCKED: Access is denied (error 5)",
       "Could not remove the environment variable TARN_LOCKED: Access is denied (error 5)"},
      {"an element of a variable gone since", "ENV\tADD\tTARN_GONE\tC:\\Tarn", false,
       "Missing TARN_GONE", ""},
      {"an environment action that changed nothing", "ENV\tNONE", false, "", ""},
      {"a link gone already", "SHORTCUT\tCREATE\tC:\\Menu\\gone.lnk", false,
       "Missing C:\\Menu\\gone.lnk", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ScopedMachineRoot root;
    ASSERT_EQ(plat::importRegistryText(std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                                   "[HKEY_CURRENT_USER\\Software\\Locked]\r\n"
                                                   "\"Drop\"=\"c\"\r\n\r\n"
                                                   "[HKEY_CURRENT_USER\\Software\\Open]\r\n\r\n[") +
                                       kEnvironment + "]\r\n\"TARN_LOCKED\"=\"x\"\r\n"),
              0u);
    ASSERT_TRUE(plat::setRegistryDeniedKeys(
        {"write HKCU\\Software\\Locked",
         "write HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"}));
    writeMachineFile("C:\\Scripts\\hand.xml", readHostFile(fixturePath("product/install.xml")));
    writeMachineFile("C:\\Scripts\\hand.log",
                     "C:\\Scripts\\hand.xml\r\n\r\nNUMVARS\t0\r\n" + c.record + "\r\n");
    EngineRun run;
    run.uninstall("C:\\Scripts\\hand.log", [&] { return run.walk(); });
    ASSERT_TRUE(plat::setRegistryDeniedKeys({}));
    char uninstallError[8] = {};
    run.engine.getVariable("UNINSTALL_ERROR", uninstallError, sizeof uninstallError);
    EXPECT_STREQ(uninstallError, c.fails ? "1" : "0");
    EXPECT_EQ(run.engine.reportList->count(), c.fails ? 1 : 0);
    EXPECT_TRUE(c.line.empty() || hasLine(run.logLines(), c.line)) << c.line;
    // The run's first reason is the same event, with the registry's reason (the fixture's
    // product was never registered: that follows).
    const std::vector<std::string> reasons = run.engine.getFailureLines();
    if (c.fails) {
      ASSERT_FALSE(reasons.empty());
      EXPECT_EQ(reasons.front(), c.reason);
    }
  }
}

// A replaced file whose saved copy cannot be written back (its folder is now a file): the
// uninstallation and the restore of an earlier installation's backup report the failure instead of
// success.
TEST(ActionsUninstall, ASavedFileThatCannotBeRestoredFailsTheUninstallAndTheRestore) {
  plat::testing::ScopedMachineRoot root;
  const std::string replaced = "C:\\Apps\\Hand\\Conf\\over.txt";
  const std::string backupPath = "C:\\Scripts\\hand.bak";
  writeMachineFile(replaced, "the user's original\n");
  writeMachineFile("C:\\Scripts\\hand.xml", readHostFile(fixturePath("product/install.xml")));
  {
    BackupFile backup;
    ASSERT_EQ(backup.openWrite(backupPath.c_str()), 0);
    ASSERT_TRUE(backup.addFile(replaced.c_str(), TUtils::kPathBufferSize, 0, false).isEmpty());
    ASSERT_EQ(backup.close(), 0);
  }
  ASSERT_TRUE(plat::removeFile(replaced));
  ASSERT_TRUE(plat::removeDirectory("C:\\Apps\\Hand\\Conf"));
  writeMachineFile("C:\\Apps\\Hand\\Conf", "in the way\n");

  TestWini engine;
  EXPECT_EQ(engine.restoreBackupFile(backupPath.c_str(), nullptr), -1);

  writeMachineFile("C:\\Scripts\\hand.log", "C:\\Scripts\\hand.xml\r\n" + backupPath +
                                                "\r\nNUMVARS\t0\r\nFILE\tOVER\t" + replaced +
                                                "\r\n");
  EngineRun run;
  run.uninstall("C:\\Scripts\\hand.log", [&] { return run.walk(); });
  const std::string why = ": The system cannot find the path specified (error 3)";
  EXPECT_TRUE(hasLine(run.logLines(), "FAILED to restore " + replaced + why));
  ASSERT_EQ(run.engine.reportList->count(), 1);
  char line[TUtils::kPathBufferSize];
  int size = sizeof line;
  ASSERT_EQ(run.engine.reportList->line(0, line, &size), 1);
  EXPECT_EQ(std::string(line), "FAILED to restore " + replaced + why);
  EXPECT_EQ(run.engine.getFailureLines(),
            std::vector<std::string>{"Could not restore the file " + replaced + why});
  EXPECT_EQ(run.ui.callsStartingWith("setStatusText(\"There were errors during the uninstall."),
            std::vector<std::string>{"setStatusText(\"There were errors during the uninstall.\")"});
}

// Values whose last characters are blanks: the uninstallation deletes the value named "Set " that
// the installation set, not the user's "Set" nor the key's default value, and writes back a
// previous environment value with its trailing blank.
TEST(ActionsUninstall, ValuesEndingInBlanksAreUndoneAsRecorded) {
  plat::testing::ScopedMachineRoot root;
  ASSERT_EQ(
      plat::importRegistryText("Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Quill]\r\n"
                               "@=\"default\"\r\n\"Set\"=\"user\"\r\n\"Set \"=\"installed\"\r\n"
                               "\" \"=\"installed\"\r\n"),
      0u);
  writeMachineFile("C:\\Scripts\\hand.xml", readHostFile(fixturePath("product/install.xml")));
  writeMachineFile("C:\\Scripts\\hand.log",
                   "C:\\Scripts\\hand.xml\r\n"
                   "C:\\Scripts\\missing-backup.dat\r\n"
                   "NUMVARS\t0\r\n"
                   "ENV\tREPLACE\tQUILL_OPTS\t-fast \r\n"
                   "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Quill\tSet \r\n"
                   "REGVAL\tHKEY_CURRENT_USER\tSoftware\\Quill\t \r\n");

  EngineRun run;
  run.uninstall("C:\\Scripts\\hand.log", [&] { return run.walk(); });
  std::string text;
  ASSERT_EQ(plat::exportRegistryText("HKCU\\Software\\Quill", text), 0u);
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quill]\r\n@=\"default\"\r\n\"Set\"=\"user\"\r\n\r\n");
  std::string value;
  ASSERT_TRUE(getSystemEnvironmentVariable("QUILL_OPTS", &value, nullptr));
  EXPECT_EQ(value, "-fast ");
}

TEST(ActionsUninstall, RecursiveDeletesStayOutOfRootsAndWellKnownFolders) {
  plat::testing::ScopedMachineRoot root;
  struct Case {
    const char* folder;
    bool allowed;
  } cases[] = {
      {"C:\\Program Files\\Tarn", true},
      {"C:\\Tools\\Tarn\\bin", true},
      {"\\\\server\\share\\Apps\\Tarn", true},
      {"", false},
      {"Tarn\\bin", false},
      {"C:", false},
      {"C:\\", false},
      {"C:\\App", false},
      {"C:\\Tools\\Tarn\\..", false},
      {"\\\\server\\share", false},
      {"C:\\Program Files", false},
      {"c:\\program files\\", false},
      {"C:\\Windows\\System32", false},
      {"C:\\Users", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string why;
    EXPECT_EQ(recursiveDeleteAllowed(c.folder, &why), c.allowed) << why;
    EXPECT_EQ(why.empty(), c.allowed);
  }
  const std::string profile = plat::knownFolder(plat::KnownFolder::UserProfile);
  EXPECT_FALSE(recursiveDeleteAllowed(profile.c_str(), nullptr)) << profile;
  EXPECT_FALSE(recursiveDeleteAllowed((profile + "\\Documents").c_str(), nullptr));
}

}  // namespace

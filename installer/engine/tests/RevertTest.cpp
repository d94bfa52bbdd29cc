// Reverting: a failed installation undone from a copy of its action log, the earlier installations
// restored from their backups and set-aside files, and the directory fields cleaned before copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "plat/KnownFolders.h"
#include "tutils/FileOpen.h"
#include "tutils/PathText.h"

namespace {

using Calls = std::vector<std::string>;

std::string revertScript() {
  return ScriptedEngine::script(
      "<A><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></A>", "",
      "<Installation><Uninstall><InstallLogFile>C:\\Tarn\\install.log</InstallLogFile>"
      "<InstallBackupFile>C:\\Tarn\\backup.bak</InstallBackupFile></Uninstall></Installation>");
}

// The temporary files the engine made and left behind.
std::vector<std::string> tempLeftovers() {
  std::vector<plat::DirEntry> entries;
  plat::listDirectory(plat::tempFolder(), "tninstall*", entries);
  std::vector<std::string> names;
  for (const plat::DirEntry& e : entries) names.push_back(e.name);
  return names;
}

std::vector<std::string> reportLines(FakeOsInstaller& engine) {
  std::vector<std::string> lines;
  for (int i = 0; i < engine.reportList->count(); ++i) {
    char line[TUtils::kPathBufferSize] = {};
    int size = sizeof line;
    engine.reportList->line(i, line, &size);
    lines.push_back(line);
  }
  return lines;
}

TEST(EngineRevert, ARevertReplaysACopyOfTheInstallationsOwnLog) {
  for (int undo : {0, -1}) {
    SCOPED_TRACE(undo);
    ScriptedEngine s;
    s.load(revertScript());
    plat::createDirectory("C:\\Tarn");
    s.writeFile("C:\\Tarn\\install.log", "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak\r\n");
    s.engine.uninstallResult = undo;
    EXPECT_EQ(s.engine.revertInstallation(&s.ui), undo == 0 ? 0 : 1);
    EXPECT_EQ(s.engine.osCalls[0], "uninstall(\"C:\\Tarn\\backup.bak\")");
    // The copy was open as the action log while the undo ran; then closed and deleted.
    EXPECT_EQ(s.engine.uninstallLogFirstLine, "C:\\Tarn\\install.xml");
    EXPECT_FALSE(s.engine.actionLog);
    EXPECT_TRUE(tempLeftovers().empty());
    EXPECT_TRUE(s.log.hasLineContaining("Uninstalling current installation (Revert)"));
    EXPECT_TRUE(plat::exists("C:\\Tarn\\install.log"));
  }
}

// An install log that cannot be opened for the undo (a folder stands where it is) leaves the
// installation in place: the revert fails, and the run's failure names why.
TEST(EngineRevert, AnInstallLogThatCannotBeOpenedFailsTheRevertAndSaysWhy) {
  ScriptedEngine s;
  s.load(revertScript());
  plat::createDirectory("C:\\Tarn");
  plat::createDirectory("C:\\Tarn\\install.log");
  EXPECT_EQ(s.engine.revertInstallation(&s.ui), 1);
  EXPECT_TRUE(s.engine.osCalls.empty());
  EXPECT_TRUE(tempLeftovers().empty());
  EXPECT_NE(s.engine.hasErrors(), 0);
  EXPECT_EQ(s.engine.getFailureSummary(),
            "ERROR: Unable to open the installation log file (C:\\Tarn\\install.log)");
}

TEST(EngineRevert, AnUndoThatThrowsFailsButTheCopyGoesAndEarlierInstallationsAreRestored) {
  for (bool standardError : {false, true}) {
    SCOPED_TRACE(standardError);
    ScriptedEngine s;
    s.load(revertScript());
    plat::createDirectory("C:\\Tarn");
    s.writeFile("C:\\Tarn\\install.log", "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak\r\n");
    s.writeFile("C:\\Tarn\\dirs.txt", "");
    s.engine.previousInstallState = 1;
    s.engine.uninstallBackups.append(
        TUtils::StringTriple("Old", "C:\\Tarn\\old.bak", "C:\\Tarn\\dirs.txt"));
    s.engine.throwIn = "uninstall";
    s.engine.throwStd = standardError;
    s.engine.throwMessage = "ERROR: Undo broke";
    int result = 0;
    EXPECT_NO_THROW(result = s.engine.revertInstallation(&s.ui));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(s.osCalled("restoreBackupFile(\"C:\\Tarn\\old.bak\")"));
    EXPECT_FALSE(s.engine.actionLog);
    EXPECT_TRUE(tempLeftovers().empty());
    EXPECT_TRUE(s.log.hasLineContaining("Undo broke"));
    ASSERT_EQ(s.engine.reportList->count(), 1);
    EXPECT_NE(reportLines(s.engine)[0].find("Undo broke"), std::string::npos);
  }
}

TEST(EngineRevert, AnUndoThatCannotRunFailsButEarlierInstallationsAreStillRestored) {
  struct Case {
    const char* what;
    bool logExists;
    bool uninstallRun;
  } cases[] = {{"no log", false, false}, {"uninstall run", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedEngine s;
    s.load(revertScript());
    plat::createDirectory("C:\\Tarn");
    if (c.logExists) s.writeFile("C:\\Tarn\\install.log", "x\r\n");
    if (c.uninstallRun) s.engine.actionLog.reset(TUtils::fopenUtf8("C:\\Tarn\\install.log", "rb"));
    s.engine.previousInstallState = 1;
    s.writeFile("C:\\Tarn\\dirs.txt", "");
    s.engine.uninstallBackups.append(
        TUtils::StringTriple("Old", "C:\\Tarn\\old.bak", "C:\\Tarn\\dirs.txt"));
    EXPECT_EQ(s.engine.revertInstallation(&s.ui), 1);
    EXPECT_EQ(s.engine.osCalls, Calls{"restoreBackupFile(\"C:\\Tarn\\old.bak\")"});
    s.engine.actionLog.reset();
  }
}

TEST(EngineRevert, EarlierInstallationsAreRestoredOnlyWhenSomeWereFound) {
  ScriptedEngine s;
  s.load(revertScript());
  s.engine.uninstallBackups.append(TUtils::StringTriple("Old", "C:\\old.bak", "C:\\dirs.txt"));
  EXPECT_EQ(s.engine.revertUninstallation(&s.ui), 0);
  EXPECT_TRUE(s.engine.osCalls.empty());
  EXPECT_TRUE(s.log.hasLineContaining("Reverting uninstallation"));
  EXPECT_FALSE(s.log.hasLineContaining("Unpacking backup of previous installation"));

  // Found, but nothing was backed up.
  ScriptedEngine t;
  t.load(revertScript());
  t.engine.legacyLogCount = 1;
  EXPECT_EQ(t.engine.revertUninstallation(&t.ui), 0);
  EXPECT_TRUE(t.engine.osCalls.empty());
}

TEST(EngineRevert, EveryBackupIsTriedAndEveryFailureCounts) {
  ScriptedEngine s;
  s.load(revertScript());
  s.engine.legacyInstallCount = 1;
  plat::createDirectory("C:\\Saved");
  // Folders to recreate: the line's folders up to its last separator; trailing blanks ignored.
  s.writeFile("C:\\Saved\\dirs.txt", "C:\\Tarn\\bin\\x.dll  \r\nC:\\Tarn\\data\\sub\\\n");
  s.writeFile("C:\\Saved\\copy.ini", "saved settings");
  s.engine.uninstallBackups.append(
      TUtils::StringTriple("", "C:\\Saved\\a.bak", "C:\\Saved\\dirs.txt"));
  s.engine.uninstallBackups.append(
      TUtils::StringTriple("Missing dirs", "C:\\Saved\\b.bak", "C:\\Saved\\none.txt"));
  s.engine.uninstallBackups.append(
      TUtils::StringTriple("Tarn 1", "C:\\Saved\\c.bak", "C:\\Saved\\dirs.txt"));
  s.engine.uninstallBackups.append(
      TUtils::StringTriple("Tarn 2", "C:\\Saved\\d.bak", "C:\\Saved\\dirs.txt"));
  s.engine.backupResults["C:\\Saved\\d.bak"] = -1;
  s.engine.tempCopies.append(TUtils::StringPair("C:\\Tarn\\settings.ini", "C:\\Saved\\copy.ini"));
  s.engine.tempCopies.append(TUtils::StringPair("C:\\Tarn\\gone.ini", "C:\\Saved\\gone.tmp"));

  EXPECT_EQ(s.engine.revertUninstallation(&s.ui), 1);
  // The entry without a name and the one whose folder list cannot be opened are not restored.
  EXPECT_EQ(s.engine.osCalls, (Calls{"restoreBackupFile(\"C:\\Saved\\c.bak\")",
                                     "restoreBackupFile(\"C:\\Saved\\d.bak\")"}));
  EXPECT_TRUE(
      s.log.hasLineContaining("ERROR: Could not open backup dirs file (C:\\Saved\\none.txt)!"));
  EXPECT_TRUE(s.log.hasLineContaining("ERROR: Unpacking backup file (C:\\Saved\\d.bak)!"));
  EXPECT_TRUE(s.log.hasLineContaining("Unpacking backup for application: \"Tarn 1\""));
  EXPECT_TRUE(plat::isDirectory("C:\\Tarn\\bin"));
  EXPECT_FALSE(plat::exists("C:\\Tarn\\bin\\x.dll"));
  EXPECT_TRUE(plat::isDirectory("C:\\Tarn\\data\\sub"));
  // Set-aside files go back even though a restore failed; one that cannot is a failure of its own.
  EXPECT_EQ(s.readFile("C:\\Tarn\\settings.ini"), "saved settings");
  // Its line says why, in the system's words.
  const std::string gone =
      "FAILED to restore C:\\Tarn\\gone.ini: The system cannot find the file specified (error 2)";
  EXPECT_EQ(reportLines(s.engine), Calls{gone});
  EXPECT_TRUE(s.called("addLogLine(\"" + gone + "\", 1)"));

  // The copies alone decide the result when every backup was restored.
  ScriptedEngine t;
  t.load(revertScript());
  t.engine.legacyInstallCount = 1;
  plat::createDirectory("C:\\Saved");
  t.writeFile("C:\\Saved\\dirs.txt", "");
  t.engine.uninstallBackups.append(
      TUtils::StringTriple("Tarn 1", "C:\\Saved\\c.bak", "C:\\Saved\\dirs.txt"));
  EXPECT_EQ(t.engine.revertUninstallation(&t.ui), 0);
  t.engine.tempCopies.append(TUtils::StringPair("C:\\Tarn\\gone.ini", "C:\\Saved\\gone.tmp"));
  EXPECT_EQ(t.engine.revertUninstallation(&t.ui), 1);
}

TEST(EngineRevert, RevertDialogsSetTheErrorFlag) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      "<RevertInstallation><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></RevertInstallation>"
      "<RevertUninstallation/>"));
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.engine.hasErrors(), 1);  // no install log: the undo could not run
  EXPECT_TRUE(s.log.hasLineContaining("Reverting installation!"));
  s.engine.goToDialog(1, &s.ui);
  // The restore succeeded: its own flag is clear, the run has failed all the same.
  EXPECT_EQ(static_cast<int>(s.engine.errorFlag), 0);
  EXPECT_EQ(s.engine.hasErrors(), 1);
}

}  // namespace

// Dialog activation and the special dialogs: the working steps and their errors, registration, the
// finish summary, Busy dialogs, and the dialogs that wait on running programs (scripted and real)
// and on other products.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "engine/ReportList.h"
#include "engine/RunningAppsCondition.h"
#include "plat/FileOps.h"
#include "plat/Paths.h"
#include "plat/Process.h"
#include "tutils/FileOpen.h"
#include "tutils/PathText.h"

namespace {

using Calls = std::vector<std::string>;

const char kNext[] = "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>";

std::string plain(const std::string& name, const std::string& attributes = "",
                  const std::string& body = "") {
  return "<" + name + " " + attributes + ">" + body + "</" + name + ">";
}

// Makes the run an uninstallation: an action log open as the engine's, closed afterwards.
struct UninstallRun {
  FakeOsInstaller& engine;
  UninstallRun(ScriptedEngine& s, const std::string& lines) : engine(s.engine) {
    s.writeFile("C:\\ProgramData\\uninstall.log", lines);
    engine.actionLog.reset(TUtils::fopenUtf8("C:\\ProgramData\\uninstall.log", "rb"));
  }
  ~UninstallRun() { engine.actionLog.reset(); }
};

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

TEST(EngineActivation, UninstallStepReportsItsFailureAndSetsUninstallError) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("Uninstall", "", kNext)));
  s.engine.uninstallLegacyResult = 2;
  EXPECT_EQ(s.engine.goToDialog(0, &s.ui), 0);
  EXPECT_EQ(s.engine.hasErrors(), 2);
  EXPECT_EQ(s.value("UNINSTALL_ERROR"), "1");
  EXPECT_EQ(s.engine.getRunState(), 0);
  EXPECT_TRUE(s.log.hasLineContaining("Setting dialog \"Uninstall\" (0, -1)"));
  // A working step: the page, run state 1 while it works, then 0.
  Calls calls = s.newCalls();
  // In an installation the failure is a warning until the run ends: it fails the run only when
  // the installation does not commit after it.
  Calls tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail, (Calls{"showElements(0, -1, 1)", "updateButtonsFromState(0, -1)",
                         "updateButtonsFromState(0, -1)",
                         "addLogLine(\"WARNING: The earlier installation could not be removed "
                         "completely\", 1)"}));
  EXPECT_TRUE(s.engine.runFailed());

  ScriptedEngine ok;
  ok.load(ScriptedEngine::script(plain("Uninstall", "", kNext)));
  ok.engine.goToDialog(0, &ok.ui);
  EXPECT_EQ(ok.engine.hasErrors(), 0);
  EXPECT_EQ(ok.value("UNINSTALL_ERROR"), "<undefined>");
}

// Every special dialog's work catches what it throws: logged, shown, reported, the error flag set
// and the run state back to idle, so that the revert and finish dialogs still run.
TEST(EngineActivation, EveryStepCatchesWhatItsWorkThrows) {
  struct Case {
    const char* dialog;
    const char* body;
    const char* step;
    bool uninstallRun;
  } cases[] = {
      {"Uninstall", "", "uninstallLegacyApps", false},
      {"CopyProgress", "", "install", false},
      {"CopyProgress", "", "uninstall", true},
      {"RevertUninstallation", "", "restoreBackupFile", false},
      {"RegisterApplication", "", "registerUninstallEntry", false},
      {"RunningApps", "<TerminateApp>tarnapp.exe</TerminateApp>", "stopApp", false},
      {"PostInstall", "", "runActions", false},
      {"PreUninstall", "", "runActions", false},
  };
  for (const Case& c : cases) {
    for (bool standard : {false, true}) {
      SCOPED_TRACE(std::string(c.dialog) + " " + c.step + (standard ? " std" : ""));
      ScriptedEngine s;
      s.load(ScriptedEngine::script(plain(c.dialog, "", std::string(kNext) + c.body) +
                                    plain("BadFinish")));
      s.engine.throwIn = c.step;
      s.engine.throwStd = standard;
      s.engine.throwMessage = "ERROR: disk full";
      // RevertUninstallation only restores when an earlier installation was found.
      s.engine.previousInstallState = 1;
      s.writeFile("C:\\ProgramData\\dirs.txt", "");
      s.engine.uninstallBackups.append(
          TUtils::StringTriple("Old", "C:\\ProgramData\\old.bak", "C:\\ProgramData\\dirs.txt"));
      std::unique_ptr<UninstallRun> run;
      if (c.uninstallRun) run.reset(new UninstallRun(s, "C:\\x.xml\r\n\r\n"));

      int result = -5;
      EXPECT_NO_THROW(result = s.engine.goToDialog(0, &s.ui));
      EXPECT_GE(result, 0);
      // The removal of earlier installations before an installation's copy step warns.
      const bool warns = std::string(c.dialog) == "Uninstall" && !c.uninstallRun;
      const std::string shown =
          warns ? "WARNING: The earlier installation could not be removed completely: disk full"
          : standard ? "ERROR: ERROR: disk full"
                     : "ERROR: disk full";
      EXPECT_EQ(s.engine.hasErrors(), 1);
      EXPECT_EQ(reportLines(s.engine), std::vector<std::string>{shown});
      EXPECT_TRUE(s.called("addLogLine(\"" + shown + "\", 1)"));
      EXPECT_TRUE(s.log.hasLineContaining(shown));
      EXPECT_EQ(s.engine.getRunState(), 0);
      // Navigation goes on.
      EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
      EXPECT_EQ(s.engine.getCurrentDialog(), 1);
    }
  }
}

// A copy step that an error cuts short has failed like one that returns its failure: the control
// variable the script's revert and failure dialogs test is set, so the walk reaches them.
TEST(EngineActivation, ACopyStepCutShortByAnErrorLeadsToTheRevert) {
  const std::string dialogs =
      plain("CopyProgress", "", kNext) +
      plain("RevertInstallation", "Condition=\"[INSTALL_ERROR]==1;[UNINSTALL_ERROR]==1\"", kNext) +
      plain("Finish", "Special=\"Finish\"");
  const std::string values =
      "<Value Name=\"INSTALL_ERROR\" DataType=\"value\">0</Value>"
      "<Value Name=\"UNINSTALL_ERROR\" DataType=\"value\">0</Value>";
  struct Case {
    bool uninstallRun;
    int ignoreErrors;
    const char* installError;
    const char* uninstallError;
    int dialogAfterNext;
  } cases[] = {
      {false, 0, "1", "0", 1},
      {true, 0, "0", "1", 1},
      // A front end that ignores errors goes on as install() would let it.
      {false, 1, "0", "0", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uninstallRun) + " " + std::to_string(c.ignoreErrors));
    ScriptedEngine s;
    s.load(ScriptedEngine::script(dialogs, values));
    s.ui.ignoreErrorsFlag = c.ignoreErrors;
    s.engine.throwIn = c.uninstallRun ? "uninstall" : "install";
    std::unique_ptr<UninstallRun> run;
    if (c.uninstallRun) run.reset(new UninstallRun(s, "C:\\x.xml\r\n\r\n"));
    EXPECT_EQ(s.engine.goToDialog(0, &s.ui), 0);
    EXPECT_EQ(s.engine.hasErrors(), 1);
    EXPECT_EQ(s.value("INSTALL_ERROR"), c.installError);
    EXPECT_EQ(s.value("UNINSTALL_ERROR"), c.uninstallError);
    EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
    EXPECT_EQ(s.engine.getCurrentDialog(), c.dialogAfterNext);
  }
}

// Script actions run by a trigger fail as a copy step does: what they throw is caught, reported
// and marks the run as failed, and the walk goes on to the script's revert dialog.
TEST(EngineActivation, ATriggersActionsThatThrowFailTheRunLikeACopyStep) {
  const std::string dialogs =
      plain("Welcome", "", kNext) +
      plain("Work", "",
            std::string(kNext) +
                "<Trigger EvaluateOn=\"Start\" Type=\"RunActions\" Value=\"Prepare\"/>") +
      plain("RevertInstallation", "Condition=\"[INSTALL_ERROR]==1;[UNINSTALL_ERROR]==1\"", kNext) +
      plain("Finish", "Special=\"Finish\"");
  const std::string values =
      "<Value Name=\"INSTALL_ERROR\" DataType=\"value\">0</Value>"
      "<Value Name=\"UNINSTALL_ERROR\" DataType=\"value\">0</Value>";
  for (bool uninstallRun : {false, true}) {
    SCOPED_TRACE(uninstallRun ? "uninstall" : "install");
    ScriptedEngine s;
    s.load(ScriptedEngine::script(dialogs, values));
    std::unique_ptr<UninstallRun> run;
    if (uninstallRun) run.reset(new UninstallRun(s, "C:\\x.xml\r\n\r\n"));
    ASSERT_EQ(s.engine.goToDialog(0, &s.ui), 0);
    s.engine.throwIn = "runActions";
    s.engine.throwMessage = "ERROR: disk full";
    int result = -5;
    EXPECT_NO_THROW(result = s.engine.goNext(&s.ui, 1));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.engine.hasErrors(), 1);
    EXPECT_EQ(reportLines(s.engine), std::vector<std::string>{"ERROR: disk full"});
    EXPECT_EQ(s.value("INSTALL_ERROR"), uninstallRun ? "0" : "1");
    EXPECT_EQ(s.value("UNINSTALL_ERROR"), uninstallRun ? "1" : "0");
    s.engine.throwIn.clear();
    EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
    EXPECT_EQ(s.engine.getCurrentDialog(), 2);
  }
}

// Script actions run by a "Run:" button action or by a RunningApps dialog's TerminateSequence fail
// as a trigger's do: what they throw is caught (it never reaches the front end's button handler),
// reported and marks the run as failed; the dialog's other work (the programs it tests after the
// sequence) and the walk to the script's revert dialog go on.
TEST(EngineActivation, ButtonAndTerminateSequenceActionsThatThrowFailTheRunLikeATriggers) {
  const std::string dialogs =
      plain("Welcome", "", kNext) +
      plain("RunningApps", "",
            std::string(kNext) +
                "<TerminateSequence>StopAll</TerminateSequence><TestApp>tarn.exe</TestApp>") +
      plain("RevertInstallation", "Condition=\"[INSTALL_ERROR]==1;[UNINSTALL_ERROR]==1\"", kNext) +
      plain("Finish", "Special=\"Finish\"");
  const std::string values =
      "<Value Name=\"INSTALL_ERROR\" DataType=\"value\">0</Value>"
      "<Value Name=\"UNINSTALL_ERROR\" DataType=\"value\">0</Value>";
  for (bool button : {true, false}) {
    for (bool uninstallRun : {false, true}) {
      SCOPED_TRACE(std::string(button ? "Run: button" : "TerminateSequence") +
                   (uninstallRun ? ", uninstall" : ", install"));
      ScriptedEngine s;
      s.load(ScriptedEngine::script(dialogs, values));
      std::unique_ptr<UninstallRun> run;
      if (uninstallRun) run.reset(new UninstallRun(s, "C:\\x.xml\r\n\r\n"));
      ASSERT_EQ(s.engine.goToDialog(0, &s.ui), 0);
      s.engine.throwIn = "runActions";
      s.engine.throwMessage = "ERROR: disk full";
      if (button) {
        EXPECT_NO_THROW(s.engine.doButtonAction(&s.ui, "Run:Tools"));
        EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"Tools"});
      } else {
        int result = -5;
        EXPECT_NO_THROW(result = s.engine.goNext(&s.ui, 1));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"StopAll"});
        EXPECT_EQ(s.engine.osCalls,
                  (Calls{"isAppRunning(\"tarn.exe\", null)", "isAppRunning(\"tarn.exe\", null)"}));
        // Nothing runs: the walk passed the dialog and reached the revert, as the run failed.
        EXPECT_EQ(s.engine.getCurrentDialog(), 2);
      }
      EXPECT_EQ(s.engine.hasErrors(), 1);
      EXPECT_EQ(reportLines(s.engine), std::vector<std::string>{"ERROR: disk full"});
      EXPECT_TRUE(s.called("addLogLine(\"ERROR: disk full\", 1)"));
      EXPECT_EQ(s.value("INSTALL_ERROR"), uninstallRun ? "0" : "1");
      EXPECT_EQ(s.value("UNINSTALL_ERROR"), uninstallRun ? "1" : "0");
      if (button) {
        // The walk from the button's dialog passes the RunningApps dialog and reaches the revert.
        s.engine.throwIn.clear();
        EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
        EXPECT_EQ(s.engine.getCurrentDialog(), 2);
      }
    }
  }
}

TEST(EngineActivation, CopyProgressCleansDirectoryFieldsThenInstallsOrUninstalls) {
  const std::string dialogs =
      plain("Options", "",
            std::string(kNext) +
                "<Field Type=\"Directory\" x=\"1\" y=\"1\">INSTALLDIR</Field>"
                "<Field Type=\"Directory\" x=\"1\" y=\"1\">TEMP_DIR</Field>") +
      "<Steps Special=\"HasSubDialogs\"><TaskList><CopyProgress/></TaskList><SubDialogs>"
      "<CopyProgress><Field Type=\"Directory\" x=\"1\" y=\"1\">DATA</Field></CopyProgress>"
      "</SubDialogs></Steps>";
  const std::string values =
      "<Value Name=\"INSTALLDIR\" DataType=\"value\">C:/Program Files/Tarn</Value>"
      "<Value Name=\"DATA\" DataType=\"value\"> D:\\data \\x</Value>";
  ScriptedEngine s;
  s.load(ScriptedEngine::script(dialogs, values));
  s.engine.installResult = -1;
  s.engine.goToDialog(1, &s.ui);
  EXPECT_EQ(s.engine.goToSubDialog(1, 0, &s.ui), 0);
  EXPECT_EQ(s.value("INSTALLDIR"), "C:\\Program Files\\Tarn");
  EXPECT_EQ(s.value("DATA"), "D:\\data\\x");
  EXPECT_TRUE(s.osCalled("install()"));
  EXPECT_FALSE(s.osCalled("uninstall(null)"));
  EXPECT_EQ(s.engine.hasErrors(), -1);

  ScriptedEngine u;
  u.load(ScriptedEngine::script(dialogs, values));
  UninstallRun run(u, "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak\r\n");
  u.engine.goToDialog(1, &u.ui);
  u.engine.goToSubDialog(1, 0, &u.ui);
  EXPECT_TRUE(u.osCalled("uninstall(null)"));
  EXPECT_FALSE(u.osCalled("install()"));
  EXPECT_EQ(u.engine.hasErrors(), 0);
  EXPECT_EQ(std::string(u.engine.backupFilePath), "C:\\Tarn\\backup.bak");
}

// An installation whose folder is not a full path would land relative to the current folder or
// drive: the removal of older versions and the copy step refuse it before they change anything,
// and the run fails with the reason. An uninstallation goes by its log and is not held.
TEST(EngineActivation, AnInstallationIntoAFolderThatIsNotAFullPathChangesNothing) {
  const std::string dialogs =
      plain("Options", "",
            std::string(kNext) + "<Field Type=\"Directory\" x=\"1\" y=\"1\">INSTALLDIR</Field>") +
      "<Steps Special=\"HasSubDialogs\"><TaskList><Uninstall/><CopyProgress/></TaskList>"
      "<SubDialogs><Uninstall/><CopyProgress/></SubDialogs></Steps>";
  for (const char* folder : {"..\\x", "\\x", "x", "C:x", ""}) {
    SCOPED_TRACE(folder);
    ScriptedEngine s;
    s.load(ScriptedEngine::script(dialogs, "<Value Name=\"INSTALLDIR\" DataType=\"value\">" +
                                               std::string(folder) + "</Value>"));
    s.engine.goToDialog(1, &s.ui);
    s.engine.goToSubDialog(1, 0, &s.ui);
    s.engine.goToSubDialog(1, 1, &s.ui);
    EXPECT_FALSE(s.osCalled("uninstallLegacyApps()"));
    EXPECT_FALSE(s.osCalled("install()"));
    EXPECT_EQ(s.value("INSTALL_ERROR"), "1");
    EXPECT_NE(s.engine.hasErrors(), 0);
    EXPECT_EQ(s.engine.getFailureSummary(),
              "ERROR: The folder \"" + std::string(folder) +
                  "\" of [INSTALLDIR] is not a full path (such as C:\\Folder)");
  }
  ScriptedEngine u;
  u.load(
      ScriptedEngine::script(dialogs, "<Value Name=\"INSTALLDIR\" DataType=\"value\">x</Value>"));
  UninstallRun run(u, "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak\r\n");
  u.engine.goToDialog(1, &u.ui);
  u.engine.goToSubDialog(1, 1, &u.ui);
  EXPECT_TRUE(u.osCalled("uninstall(null)"));
  EXPECT_EQ(u.engine.hasErrors(), 0);
}

TEST(EngineActivation, RegistrationDependsOnTheRun) {
  struct Case {
    const char* dialog;
    bool uninstallRun;
    bool succeeds;
    int errorFlag;
    const char* osCall;  // null: none
  } cases[] = {
      {"RegisterApplication", false, true, 0, "registerUninstallEntry()"},
      {"RegisterApplication", false, false, 1, "registerUninstallEntry()"},
      {"RegisterApplication", true, true, 1, nullptr},
      {"UnregisterApplication", true, true, 0, "removeUninstallEntry(\"Tarn\")"},
      {"UnregisterApplication", true, false, 1, "removeUninstallEntry(\"Tarn\")"},
      {"UnregisterApplication", false, true, 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + (c.uninstallRun ? " uninstall" : " install") +
                 (c.succeeds ? " ok" : " failing"));
    ScriptedEngine s;
    s.load(ScriptedEngine::script(plain(c.dialog, "", kNext)));
    std::unique_ptr<UninstallRun> run;
    if (c.uninstallRun) run.reset(new UninstallRun(s, "x\r\n"));
    s.engine.operationResult = c.succeeds;
    s.engine.errorFlag = 7;
    s.engine.goToDialog(0, &s.ui);
    // The step replaces the flag; the run has failed all the same (it was set before).
    EXPECT_EQ(static_cast<int>(s.engine.errorFlag), c.errorFlag);
    EXPECT_NE(s.engine.hasErrors(), 0);
    Calls calls = c.osCall ? Calls{c.osCall} : Calls{};
    // A registration that could not be removed is looked for: this machine has none.
    if (c.osCall && c.uninstallRun && !c.succeeds) calls.push_back("isAppInstalled(\"Tarn\", 0)");
    EXPECT_EQ(s.engine.osCalls, calls);
    // A failure of either names its reason for the user; the failure set before names none of
    // its own, and is told as a failed step all the same (what stays after a registration too).
    const std::string summary = s.engine.getFailureSummary();
    if (c.osCall && !c.succeeds) {
      EXPECT_EQ(summary, std::string("ERROR: ") +
                             (c.uninstallRun
                                  ? "\"Tarn\" was not registered for its uninstallation any more"
                                  : "The product could not be registered for its uninstallation"));
    } else if (c.uninstallRun) {
      EXPECT_EQ(summary, "ERROR: A step of the uninstallation failed");
    } else {
      EXPECT_EQ(summary,
                std::string("ERROR: A step of the installation failed") +
                    (c.osCall ? ". Tarn stays installed and registered without what failed" : ""));
    }
    // The page is not shown for these.
    EXPECT_FALSE(s.called("showElements(0, -1, 1)"));
  }
}

// The run's outcome is kept apart from the flag each step replaces: after a failed step, later
// steps that succeed clear the flag (their tasks are done), never the failure.
TEST(EngineActivation, AStepThatSucceedsNeverClearsAnEarlierFailure) {
  const std::string install =
      "<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
      "<TaskList><Uninstall/><CopyProgress/><RegisterApplication/></TaskList><SubDialogs>"
      "<Uninstall/><CopyProgress/><RegisterApplication/></SubDialogs></Steps>";
  // A failed copy step fails the run although the registration after it succeeds; a failed
  // removal of the earlier installations is a warning of an installation that then commits.
  for (const bool copyFails : {true, false}) {
    SCOPED_TRACE(copyFails ? "the copy step fails" : "the removal of earlier ones fails");
    ScriptedEngine s;
    s.load(ScriptedEngine::script(install));
    (copyFails ? s.engine.installResult : s.engine.uninstallLegacyResult) = 2;
    s.engine.goToDialog(0, &s.ui);
    for (int sub = 0; sub < 3; ++sub) s.engine.goToSubDialog(0, sub, &s.ui);
    EXPECT_TRUE(s.osCalled("install()"));
    EXPECT_TRUE(s.osCalled("registerUninstallEntry()"));
    EXPECT_EQ(static_cast<int>(s.engine.errorFlag), 0);
    EXPECT_EQ(s.engine.hasErrors(), copyFails ? 1 : 0);
    EXPECT_EQ(s.engine.runFailed(), copyFails);
  }

  const std::string removal =
      "<Steps Special=\"HasSubDialogs\">" + std::string(kNext) +
      "<TaskList><CopyProgress/><UnregisterApplication/></TaskList><SubDialogs>"
      "<CopyProgress/><UnregisterApplication/></SubDialogs></Steps>";
  ScriptedEngine u;
  u.load(ScriptedEngine::script(removal));
  UninstallRun run(u, "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak\r\n");
  u.engine.uninstallResult = -1;
  u.engine.goToDialog(0, &u.ui);
  u.engine.goToSubDialog(0, 0, &u.ui);
  u.engine.goToSubDialog(0, 1, &u.ui);
  // The failed replay keeps the product registered, so that the uninstallation can run again.
  EXPECT_FALSE(u.osCalled("removeUninstallEntry(\"Tarn\")"));
  EXPECT_EQ(u.engine.hasErrors(), 1);
  EXPECT_TRUE(u.engine.runFailed());

  // Nothing failed: the run has not.
  ScriptedEngine ok;
  ok.load(ScriptedEngine::script(install));
  ok.engine.goToDialog(0, &ok.ui);
  for (int sub = 0; sub < 3; ++sub) ok.engine.goToSubDialog(0, sub, &ok.ui);
  EXPECT_EQ(ok.engine.hasErrors(), 0);
  EXPECT_EQ(ok.engine.getFailureSummary(), "");
}

TEST(EngineActivation, FinishShowsTheErrorSummaryOfItsRun) {
  for (const char* name : {"Finish", "BadFinish"}) {
    SCOPED_TRACE(name);
    ScriptedEngine empty;
    empty.load(ScriptedEngine::script(plain(name, "", kNext)));
    empty.engine.goToDialog(0, &empty.ui);
    EXPECT_EQ(empty.newCalls().back(), "showElements(0, -1, 1)");
    EXPECT_TRUE(empty.ui.callsStartingWith("addLogLine(").empty());

    ScriptedEngine s;
    s.load(ScriptedEngine::script(plain(name, "", kNext)));
    s.engine.reportList->addLine("Error during: copying", false);
    s.engine.markRunFailed();
    s.engine.goToDialog(0, &s.ui);
    EXPECT_EQ(s.ui.callsStartingWith("addLogLine("),
              (Calls{"addLogLine(\"Installation errors summary:\", 0)",
                     "addLogLine(\"Error during: copying\", 1)", "addLogLine(null, 1)"}));

    ScriptedEngine u;
    u.load(ScriptedEngine::script(plain(name, "", kNext)));
    UninstallRun run(u, "x\r\n");
    u.engine.reportList->addLine("FAILED to delete C:\\x", false);
    u.engine.markRunFailed();
    u.engine.goToDialog(0, &u.ui);
    EXPECT_EQ(u.ui.callsStartingWith("addLogLine(").front(),
              "addLogLine(\"Uninstallation errors summary:\", 0)");

    // A run that has not failed reports what is left as warnings; a line with nothing to say
    // is not shown, and no heading stands above nothing.
    ScriptedEngine w;
    w.load(ScriptedEngine::script(plain(name, "", kNext)));
    w.engine.reportList->addLine("", false);
    w.engine.reportList->addLine("WARNING: The earlier installation could not be removed", false);
    w.engine.goToDialog(0, &w.ui);
    EXPECT_EQ(w.ui.callsStartingWith("addLogLine("),
              (Calls{"addLogLine(\"Installation warnings summary:\", 0)",
                     "addLogLine(\"WARNING: The earlier installation could not be removed\", 0)",
                     "addLogLine(null, 1)"}));

    ScriptedEngine blank;
    blank.load(ScriptedEngine::script(plain(name, "", kNext)));
    blank.engine.reportList->addLine("", false);
    blank.engine.goToDialog(0, &blank.ui);
    EXPECT_EQ(blank.ui.callsStartingWith("addLogLine("), (Calls{"addLogLine(null, 1)"}));

    // A failure the step showed in the log as it happened: the console's lines run on from it, so
    // its summary does not name it again; the window's finish page is a page of its own and
    // lists it.
    for (int graphical : {0, 1}) {
      SCOPED_TRACE(graphical);
      ScriptedEngine shown;
      shown.ui.graphical = graphical;
      shown.load(ScriptedEngine::script(plain(name, "", kNext)));
      shown.engine.reportList->addLine("FAILED to create C:\\x");
      shown.engine.reportList->addLine("Error during: copying", false);
      shown.engine.markRunFailed();
      shown.engine.goToDialog(0, &shown.ui);
      const Calls lines = shown.ui.callsStartingWith("addLogLine(");
      EXPECT_EQ(lines,
                graphical
                    ? (Calls{"addLogLine(\"Installation errors summary:\", 0)",
                             "addLogLine(\"FAILED to create C:\\x\", 1)",
                             "addLogLine(\"Error during: copying\", 0)", "addLogLine(null, 1)"})
                    : (Calls{"addLogLine(\"Installation errors summary:\", 0)",
                             "addLogLine(\"Error during: copying\", 0)", "addLogLine(null, 1)"}));
    }

    // A failure page whose list has nothing to show there (none at all, or on the console only
    // the lines its steps showed already): the run's reasons stand under its heading instead, each
    // one or their count, never nothing. (A page for a success tells none.)
    const std::string full = ": There is not enough space on the disk (error 112)";
    struct Reasons {
      const char* name;
      int graphical;
      bool shownLine;  // the report list holds a line the step showed
      int reasons;     // how many reasons the run kept
      Calls lines;
    };
    const Reasons table[] = {
        {"the window without a report line",
         1,
         false,
         1,
         {"addLogLine(\"Could not create the shortcut C:\\1.url" + full + "\", 1)"}},
        {"the console whose lines were shown",
         0,
         true,
         1,
         {"addLogLine(\"Could not create the shortcut C:\\1.url" + full + "\", 1)"}},
        {"six reasons on the console",
         0,
         true,
         6,
         {"addLogLine(\"Could not create the shortcut C:\\1.url" + full + "\", 0)",
          "addLogLine(\"Could not create the shortcut C:\\2.url" + full + "\", 0)",
          "addLogLine(\"Could not create the shortcut C:\\3.url" + full + "\", 0)",
          "addLogLine(\"Could not create the shortcut C:\\4.url" + full + "\", 0)",
          "addLogLine(\"And 2 more\", 1)"}},
        {"the window lists its report line",
         1,
         true,
         6,
         {"addLogLine(\"Installation errors summary:\", 0)",
          "addLogLine(\"FAILED to create shortcut C:\\1.url" + full + "\", 1)",
          "addLogLine(null, 1)"}},
        {"a failed run without a reason",
         1,
         false,
         0,
         {"addLogLine(\"A step of the installation failed\", 1)"}},
    };
    const bool failurePage = std::string(name) == "BadFinish";
    for (const Reasons& c : table) {
      SCOPED_TRACE(c.name);
      ScriptedEngine r;
      r.ui.graphical = c.graphical;
      r.load(ScriptedEngine::script(
          plain(name, failurePage ? "Special=\"Finish;BadFinish\"" : "Special=\"Finish\"", kNext)));
      if (c.shownLine)
        r.engine.reportList->addLine(("FAILED to create shortcut C:\\1.url" + full).c_str());
      for (int i = 1; i <= c.reasons; ++i) {
        r.engine.logFailure("ERROR: Could not create the shortcut C:\\%d.url%s", i, full.c_str());
      }
      r.engine.markRunFailed();
      r.engine.goToDialog(0, &r.ui);
      const bool listed = c.shownLine && c.graphical;
      EXPECT_EQ(r.ui.callsStartingWith("addLogLine("), failurePage || listed ? c.lines
                                                       : c.shownLine ? Calls{"addLogLine(null, 1)"}
                                                                     : Calls{});
    }
  }
}

TEST(EngineActivation, BusyDialogRunsItsDlgEvalTriggersWhileBusy) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain(
      "Wait", "Special=\"Busy\"",
      std::string(kNext) + "<Trigger EvaluateOn=\"DlgEval\" Type=\"RunActions\" Value=\"Probe\"/>"
                           "<Trigger EvaluateOn=\"Start\" Type=\"RunActions\" Value=\"Start\"/>")));
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.engine.actionTags, (std::vector<std::string>{"Start", "Probe"}));
  EXPECT_EQ(s.engine.actionRunStates, (std::vector<int>{0, 5}));
  EXPECT_EQ(s.engine.getRunState(), 0);
  Calls calls = s.newCalls();
  Calls tail(calls.end() - 3, calls.end());
  EXPECT_EQ(tail, (Calls{"updateButtonsFromState(0, -1)", "showElements(0, -1, 1)",
                         "updateButtonsFromState(0, -1)"}));
  EXPECT_EQ(s.ui.callsStartingWith("showElements(").size(), 1u);
}

TEST(EngineActivation, PreUninstallTakesTheBackupPathFromTheActionLogOnce) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("PreUninstall", "", kNext)));
  UninstallRun run(s, "C:\\Tarn\\install.xml\r\nC:\\Tarn\\backup.bak  \r\nNUMVARS\t0\r\n");
  s.engine.errorFlag = 3;
  s.engine.goToDialog(0, &s.ui);
  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(std::string(s.engine.backupFilePath), "C:\\Tarn\\backup.bak");
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"PreUninstall"});
  EXPECT_EQ(static_cast<int>(s.engine.errorFlag), 0);  // the step's own outcome
  EXPECT_TRUE(s.ui.callsStartingWith("updateButtonsFromState(").empty());
  EXPECT_EQ(s.ui.callsStartingWith("showElements(").size(), 2u);

  // Without an action log or a path, only a warning.
  ScriptedEngine w;
  w.load(ScriptedEngine::script(plain("PreUninstall", "", kNext)));
  w.engine.goToDialog(0, &w.ui);
  EXPECT_TRUE(w.log.hasLineContaining(
      "WARNING: PrepareUninstall called without open action log and no specified backup file!"));
}

// --- RunningApps ---

const char kApps[] =
    "<RunningApps><Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>"
    "<TerminateApp Service=\"TRUE\">service.exe</TerminateApp>"
    "<TerminateApp Directory=\"[INSTALLDIR]\\bin\">helper.exe</TerminateApp>"
    "<TerminateApp Condition=\"0\">skipped.exe</TerminateApp>"
    "<TerminateSequence>StopAll</TerminateSequence>"
    "<TerminateSequence/>"
    "<TestApp>tarn.exe</TestApp>"
    "<TestApp Directory=\"[INSTALLDIR]\">helper.exe</TestApp>"
    "</RunningApps>";
const char kInstallDir[] = "<Value Name=\"INSTALLDIR\" DataType=\"value\">C:\\Tarn</Value>";

TEST(EngineActivation, RunningAppsStopsProgramsAndPassesWhenNoneRuns) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(plain("A", "", kNext) + kApps + plain("B"), kInstallDir));
  s.engine.runningApps = {{"service.exe", "C:\\Other"}, {"helper.exe", "C:\\Tarn\\bin"}};
  s.engine.goToDialog(0, &s.ui);
  s.newCalls();
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 2);
  // What the engine hands to stopApp: a service without Directory is asked for any folder.
  EXPECT_EQ(
      s.engine.osCalls,
      (Calls{"stopApp(\"service.exe\", 1, null)", "stopApp(\"helper.exe\", 0, \"C:\\Tarn\\bin\")",
             "isAppRunning(\"tarn.exe\", null)", "isAppRunning(\"helper.exe\", \"C:\\Tarn\")",
             "isAppRunning(\"tarn.exe\", null)", "isAppRunning(\"helper.exe\", \"C:\\Tarn\")"}));
  EXPECT_EQ(s.engine.actionTags, std::vector<std::string>{"StopAll"});
  EXPECT_FALSE(s.called("showElements(1, -1, 1)"));
  EXPECT_TRUE(s.engine.runningApps.empty());
  EXPECT_EQ(s.engine.getRunState(), 0);
}

TEST(EngineActivation, RunningAppsHoldsWhileAListedProgramRuns) {
  for (int gui : {0, 1}) {
    SCOPED_TRACE(gui);
    ScriptedEngine s;
    s.load(ScriptedEngine::script(plain("A", "", kNext) + kApps + plain("B"), kInstallDir));
    s.engine.guiFlag = gui;
    s.engine.runningApps = {{"tarn.exe", "C:\\Anywhere"}};
    EXPECT_EQ(s.engine.goToDialog(1, &s.ui), 0);
    EXPECT_EQ(s.engine.getRunState(), 3);
    Calls expected{"clearLog()", "addLogLine(\"tarn.exe\", 0)", "addLogLine(null, 1)"};
    if (!gui) {
      expected.push_back(
          "addLogLine(\"The installation can not continue, because the processes "
          "listed above are running.\", 1)");
    }
    expected.push_back("showElements(1, -1, 1)");
    expected.push_back("updateButtonsFromState(1, -1)");
    Calls calls = s.newCalls();
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(expected.size()), calls.end()), expected);
    EXPECT_TRUE(s.log.hasLineContaining("Running applications found"));
    EXPECT_EQ(s.engine.evaluateDialogCondition(&s.ui), 0);
    EXPECT_EQ(s.value("DLG_CONDITION"), "0");
    // The list is redrawn only when the set of running programs changes.
    s.newCalls();
    s.engine.evaluateDialogCondition(&s.ui);
    EXPECT_TRUE(s.ui.callsStartingWith("clearLog(").size() == 1u);
    s.engine.runningApps.clear();
    EXPECT_EQ(s.engine.evaluateDialogCondition(&s.ui), 1);
    EXPECT_EQ(s.value("DLG_CONDITION"), "1");
    EXPECT_EQ(s.newCalls(), (Calls{"clearLog()", "addLogLine(null, 1)"}));
  }
}

// A weak run-time condition is tested when the user moves on (its list of programs kept up to
// date), but neither holds the user nor enters the dialog again; a strong one does both.
TEST(EngineActivation, AWeakRunningAppsConditionIsTestedButLetsTheUserGoOn) {
  const std::string weak =
      "<RunningApps Special=\"WeakCondition\">" + std::string(kNext) +
      "<TerminateApp>tarn.exe</TerminateApp><TestApp>tarn.exe</TestApp></RunningApps>";
  for (bool isWeak : {true, false}) {
    SCOPED_TRACE(isWeak);
    ScriptedEngine s;
    std::string dialog = weak;
    if (!isWeak) dialog.replace(dialog.find(" Special=\"WeakCondition\""), 24, "");
    s.load(ScriptedEngine::script(dialog + plain("B")));
    s.engine.runningApps = {{"tarn.exe", ""}};
    s.engine.goToDialog(0, &s.ui);
    s.engine.runningApps = {{"tarn.exe", ""}, {"tarn.exe", ""}};  // started again, twice
    s.engine.osCalls.clear();
    s.newCalls();
    if (isWeak) {
      EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
      EXPECT_EQ(s.engine.getCurrentDialog(), 1);
      EXPECT_EQ(s.engine.osCalls, Calls{"isAppRunning(\"tarn.exe\", null)"});
      EXPECT_TRUE(s.called("addLogLine(\"tarn.exe\", 0)"));
    } else {
      EXPECT_EQ(s.engine.goNext(&s.ui, 1), -1);
      EXPECT_EQ(s.engine.getCurrentDialog(), 0);
      EXPECT_EQ(s.engine.osCalls,
                (Calls{"isAppRunning(\"tarn.exe\", null)", "stopApp(\"tarn.exe\", 0, null)",
                       "isAppRunning(\"tarn.exe\", null)", "isAppRunning(\"tarn.exe\", null)"}));
    }
  }
}

TEST(EngineActivation, RunningAppsDialogsShareOneCondition) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script("<RunningApps>" + std::string(kNext) +
                                "<TestApp>first.exe</TestApp></RunningApps>" +
                                "<RunningApps><TestApp>second.exe</TestApp></RunningApps>"));
  s.engine.runningApps = {{"first.exe", ""}, {"second.exe", ""}};
  s.engine.goToDialog(0, &s.ui);
  s.engine.goToDialog(1, &s.ui);
  DlgCondition* first = s.engine.dialogs.at(0).conditionRef.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, s.engine.dialogs.at(1).conditionRef.get());
  EXPECT_EQ(first, sharedRunningAppsCondition().get());
  const auto& entries = static_cast<RunningAppsCondition*>(first)->entries();
  ASSERT_EQ(entries.count(), 1);
  EXPECT_STREQ(entries.at(0).name.text(), "second.exe");
  EXPECT_EQ(s.ui.callsStartingWith("addLogLine(\"second.exe\""),
            Calls{"addLogLine(\"second.exe\", 0)"});
}

// A RunningApps dialog waits on a real process named like the script's entry, and the walk goes on
// once the process is gone.
TEST(EngineActivation, RunningAppsWaitsOnARealProcess) {
  ScriptedEngine s;
  const std::string name = "tarnrunner" + std::to_string(plat::currentProcessId()) + ".exe";
  ASSERT_TRUE(plat::createDirectory("C:\\Tarn"));
  const std::string program = "C:\\Tarn\\" + name;
  ASSERT_TRUE(plat::copyFile(plat::toWindowsPath(PLAT_PROBE), program));
  s.load(ScriptedEngine::script(plain("A", "", kNext) +
                                    "<RunningApps><TestApp Directory=\"[INSTALLDIR]\">" + name +
                                    "</TestApp></RunningApps>" + plain("B"),
                                kInstallDir));
  s.engine.realProcesses = true;

  plat::ChildProcess child;
  ASSERT_TRUE(plat::spawnProcess({program, "--sleep=60000"}, plat::SpawnOptions(), child));
  // The process list shows it once the program has started.
  bool listed = false;
  for (int i = 0; i < 200 && !listed; ++i) {
    for (const plat::ProcessInfo& p : plat::listProcesses()) listed = listed || p.name == name;
    if (!listed) plat::waitProcess(child, 10);
  }
  ASSERT_TRUE(listed);

  s.engine.goToDialog(0, &s.ui);
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 1);
  EXPECT_EQ(s.engine.getRunState(), 3);
  EXPECT_TRUE(s.called("addLogLine(\"" + name + "\", 0)"));
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), -1);
  EXPECT_EQ(s.engine.getCurrentDialog(), 1);

  ASSERT_TRUE(plat::terminateProcess(child.pid()));
  ASSERT_TRUE(plat::waitProcess(child, 10000));
  EXPECT_EQ(s.engine.evaluateDialogCondition(&s.ui), 1);
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 2);
}

// --- ExternalUninstall ---

TEST(EngineActivation, ExternalUninstallStartsTheUninstallersOnceAndWaitsForTheProductsToGo) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "", kNext) +
          "<ExternalUninstall>"
          "<ExternalLegacyApplication Arguments=\"/quiet [MODE]\">Exact "
          "1.0</ExternalLegacyApplication>"
          "<ExternalLegacyApplication Details=\"x86;;Substring\" Publisher=\"Other Corp\" "
          "Arguments=\"[EMPTY]\">Foreign</ExternalLegacyApplication>"
          "<ExternalLegacyApplication Details=\"substring\">Foreign</ExternalLegacyApplication>"
          "<ExternalLegacyApplication Condition=\"0\">Exact 1.0</ExternalLegacyApplication>"
          "<ExternalLegacyApplication>Not There</ExternalLegacyApplication>"
          "<Other>Exact 1.0</Other>"
          "</ExternalUninstall>" +
          plain("B"),
      "<Value Name=\"MODE\" DataType=\"value\">full</Value>"
      "<Value Name=\"EMPTY\" DataType=\"value\"></Value>"));
  s.engine.installedProducts = {{"Exact 1.0", "", 0},
                                {"Foreign 1.0", "Other Corp", 1},
                                {"Foreign 2.0", "Other Corp", 1},
                                {"Foreign Tools", "Other Corp", 0}};
  s.engine.goToDialog(0, &s.ui);
  s.newCalls();
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 1);
  EXPECT_EQ(s.engine.getRunState(), 3);
  EXPECT_EQ(s.ui.callsStartingWith("addLogLine("),
            (Calls{"addLogLine(\"Uninstalling \"Exact 1.0\" ...\", 1)",
                   "addLogLine(\"Uninstalling \"Foreign 1.0\" ...\", 1)",
                   "addLogLine(\"Uninstalling \"Foreign 2.0\" ...\", 1)"}));
  EXPECT_EQ(s.ui.callsStartingWith("runAppUninstaller("), Calls{});
  Calls uninstallers;
  for (const std::string& c : s.engine.osCalls) {
    if (c.rfind("runAppUninstaller(", 0) == 0 || c.rfind("findInstalledApps(", 0) == 0) {
      uninstallers.push_back(c);
    }
  }
  // Without Publisher a substring match finds nothing; an empty expansion keeps the raw text.
  EXPECT_EQ(uninstallers, (Calls{"runAppUninstaller(\"Exact 1.0\", 2, \"/quiet full\")",
                                 "findInstalledApps(\"Foreign\", \"Other Corp\", 3)",
                                 "runAppUninstaller(\"Foreign 1.0\", 3, \"[EMPTY]\")",
                                 "runAppUninstaller(\"Foreign 2.0\", 3, \"[EMPTY]\")",
                                 "findInstalledApps(\"Foreign\", null, 2)"}));

  // Entered again (the strong condition failed): the products are only tested.
  s.engine.osCalls.clear();
  s.engine.installedProducts = {{"Foreign 2.0", "Other Corp", 1}};
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), -1);
  for (const std::string& c : s.engine.osCalls) {
    EXPECT_EQ(c.rfind("runAppUninstaller(", 0), std::string::npos) << c;
  }
  s.engine.installedProducts.clear();
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 2);
}

TEST(EngineActivation, ExternalUninstallWithNothingInstalledIsPassedOver) {
  ScriptedEngine s;
  s.load(ScriptedEngine::script(
      plain("A", "", kNext) +
      "<ExternalUninstall><ExternalLegacyApplication>Gone</ExternalLegacyApplication>"
      "</ExternalUninstall>" +
      plain("B")));
  s.engine.goToDialog(0, &s.ui);
  s.newCalls();
  EXPECT_EQ(s.engine.goNext(&s.ui, 1), 0);
  EXPECT_EQ(s.engine.getCurrentDialog(), 2);
  EXPECT_FALSE(s.called("showElements(1, -1, 1)"));
  EXPECT_EQ(s.engine.getRunState(), 0);
}

}  // namespace

// A cancel the user confirmed in the front end (the window closed): the run ends as cancelled
// without a second question, goes to no later dialog, and an installation whose copy step began is
// reverted before the run ends; a window closed on the finish page finishes the run instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/testing/ScriptedEngine.h"
#include "plat/FileOps.h"

namespace {

const char kNext[] = "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button>";

std::string plain(const std::string& name, const std::string& attributes = "") {
  return "<" + name + " " + attributes + ">" + kNext + "</" + name + ">";
}

// Welcome, the copy step, registration and the finish page, with an install log the revert reads.
std::string installScript(const std::string& afterCopy = "") {
  return ScriptedEngine::script(
      plain("Welcome") + plain("CopyProgress") + afterCopy + plain("RegisterApplication") +
          plain("Done", "Special=\"Finish\""),
      "",
      "<Installation><Uninstall><InstallLogFile>C:\\Tarn\\install.log</InstallLogFile>"
      "</Uninstall></Installation>");
}

struct CancelRun : ScriptedEngine {
  CapturingConsole runLog;

  // Installer::run with the script as its payload; the front end's run does what the test says.
  int run(const std::string& xml, std::function<void()> userDoes) {
    engine.payload["install.xml"] = xml;
    ui.onRun = [this, userDoes]() {
      engine.goToDialog(0, &ui);
      userDoes();
      return 0;
    };
    return engine.run(&ui, &runLog);
  }
  // The engine's operating-system calls of the steps, in order (start-up calls left out).
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (const std::string& call : engine.osCalls) {
      if (call.rfind("install(", 0) == 0 || call.rfind("uninstall(", 0) == 0 ||
          call.rfind("registerUninstallEntry(", 0) == 0) {
        out.push_back(call);
      }
    }
    return out;
  }
  // The copy step as the install actions leave it: the install log in place.
  void copyStepWroteItsLog() {
    plat::createDirectory("C:\\Tarn");
    writeFile("C:\\Tarn\\install.log", "C:\\Tarn\\install.xml\r\n\r\n");
  }
};

TEST(EngineCancel, ConfirmedCancelAbortsWithoutAskingAgainAndGoesNowhere) {
  CancelRun r;
  r.run(installScript(), [&]() {
    r.engine.cancelConfirmed();
    EXPECT_EQ(r.engine.goNext(&r.ui, 1), 0);
  });
  EXPECT_EQ(r.engine.isAborted(), 1);
  EXPECT_FALSE(r.called("confirmCancel()"));
  EXPECT_EQ(r.engine.getCurrentDialog(), 0);
  EXPECT_TRUE(r.steps().empty());  // cancelled before the copy step: nothing to revert
}

TEST(EngineCancel, InstallationCancelledAfterItsCopyStepIsRevertedBeforeTheRunEnds) {
  CancelRun r;
  r.run(installScript(), [&]() {
    r.engine.goNext(&r.ui, 1);  // the copy step
    r.copyStepWroteItsLog();
    r.engine.cancelConfirmed();
    r.engine.goNext(&r.ui, 1);  // registration must not follow
  });
  EXPECT_EQ(r.engine.isAborted(), 1);
  EXPECT_EQ(r.steps(), (std::vector<std::string>{"install()", "uninstall(null)"}));
  EXPECT_TRUE(r.log.hasLineContaining("Uninstalling current installation (Revert)"));
  // The revert succeeded; the run, cancelled, has failed all the same.
  EXPECT_EQ(static_cast<int>(r.engine.errorFlag), 0);
  EXPECT_EQ(r.engine.hasErrors(), 1);

  // A revert that fails is an error of the run.
  CancelRun failing;
  failing.engine.uninstallResult = -1;
  failing.run(installScript(), [&]() {
    failing.engine.goNext(&failing.ui, 1);
    failing.copyStepWroteItsLog();
    failing.engine.cancelConfirmed();
  });
  EXPECT_EQ(failing.steps(), (std::vector<std::string>{"install()", "uninstall(null)"}));
  EXPECT_EQ(failing.engine.hasErrors(), 1);
}

TEST(EngineCancel, AnInstallationIsRevertedOnlyOnce) {
  CancelRun r;
  r.run(installScript(plain("RevertInstallation")), [&]() {
    r.engine.goNext(&r.ui, 1);
    r.copyStepWroteItsLog();
    r.engine.goNext(&r.ui, 1);  // the script's own revert
    r.engine.cancelConfirmed();
  });
  EXPECT_EQ(r.engine.isAborted(), 1);
  EXPECT_EQ(r.steps(), (std::vector<std::string>{"install()", "uninstall(null)"}));
}

TEST(EngineCancel, ClosingTheFinishPageFinishesTheRun) {
  for (const char* finish : {"Special=\"Finish\"", "Special=\"Finish;BadFinish\""}) {
    SCOPED_TRACE(finish);
    CancelRun r;
    const std::string xml = ScriptedEngine::script(plain("CopyProgress") + plain("Done", finish));
    r.run(xml, [&]() {
      r.engine.goNext(&r.ui, 1);
      ASSERT_EQ(r.engine.getCurrentDialog(), 1);
      r.engine.cancelConfirmed();
    });
    EXPECT_EQ(r.engine.isFinished(), 1);
    EXPECT_EQ(r.engine.isAborted(), 0);
    EXPECT_EQ(r.steps(), (std::vector<std::string>{"install()"}));
  }
  // Once the run has ended, a close changes nothing.
  CancelRun done;
  done.run(installScript(), [&]() {
    done.engine.finished = 1;
    done.engine.cancelConfirmed();
  });
  EXPECT_EQ(done.engine.isAborted(), 0);
}

}  // namespace

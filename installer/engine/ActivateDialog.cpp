// activateDialog: entering a dialog or sub-dialog shows its page and, for a special name, does the
// work the name stands for.
//
// A working step shows the page, runs with the run state 1 (the front end's buttons disabled) and
// returns to run state 0. Whatever a step throws is caught here: an error of the installation work
// must reach the user and the report, set the error flag and leave the dialogs in a state from
// which the script's revert and finish dialogs still run.
#include <exception>
#include <functional>
#include <string>

#include "engine/FormatText.h"
#include "engine/GenericError.h"
#include "engine/Installer.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kFullNameBuffer = 1024;
constexpr int kSummaryHeaderBuffer = 512;
const char kNotRemoved[] = "The earlier installation could not be removed completely";

}  // namespace

void Installer::reportStepFailure(InstallerUI* ui, const char* message) {
  logFailure("%s", message);
  errorFlag = 1;
  if (ui) ui->addLogLine(message, true);
  if (reportList) reportList->addLine(message, ui != nullptr);
}

bool Installer::runGuarded(InstallerUI* ui, const std::function<void()>& work) {
  try {
    work();
    return false;
  } catch (const GenericError& error) {
    reportStepFailure(ui, error.getMessage());
  } catch (const std::exception& error) {
    reportStepFailure(ui, formatString("ERROR: %s", error.what()).c_str());
  }
  return true;
}

void Installer::revertFailedRegistration(InstallerUI* ui) {
  if (!copyStepStarted || revertDone) return;
  revertDone = 1;
  logDebug("Reverting the installation whose registration failed");
  runGuarded(ui, [&]() {
    if (revertInstallation(ui) != 0) logDebug("ERROR: The revert did not finish");
  });
  errorFlag = 1;
}

std::string Installer::removeEarlierInstallations(InstallerUI* ui) {
  std::string reason;
  int failed = 0;
  try {
    failed = uninstallLegacyApps(ui);
  } catch (const GenericError& error) {
    reason = error.getMessage();
    failed = 1;
  } catch (const std::exception& error) {
    reason = error.what();
    failed = 1;
  }
  errorFlag.setUncounted(failed);
  if (failed == 0) return std::string();
  setControlVariable(kRoleUninstallError, "1");
  // Told once, as what it is for now: a warning. The run's end tells it again as its failure when
  // the installation does not commit.
  if (reason.compare(0, 7, "ERROR: ") == 0) reason.erase(0, 7);
  reason = reason.empty() ? std::string(kNotRemoved) : std::string(kNotRemoved) + ": " + reason;
  earlierRemovalFailures.push_back(reason);
  const std::string line = "WARNING: " + reason;
  logDebug("%s", line.c_str());
  return line;
}

void Installer::markStepFailed(InstallerUI* ui, bool uninstalling) {
  if (uninstalling) {
    setControlVariable(kRoleUninstallError, "1");
  } else if (!ui || !ui->ignoreErrors()) {
    setControlVariable(kRoleInstallError, "1");
  }
}

int Installer::activateDialog(int dialog, int subDialog, InstallerUI* ui, DialogSpec& record) {
  if (!ui) return 0;
  struct Activation {
    int& depth;
    explicit Activation(int& d) : depth(d) { ++depth; }
    ~Activation() { --depth; }
  } activation(activationDepth);
  logDebug("Setting dialog \"%s\" (%d, %d)", record.name.c_str(), dialog, subDialog);
  setControlVariable(kRoleDlgCondition, "0");

  bool pageShown = false;
  auto showPage = [&]() {
    if (pageShown) return;
    ui->showElements(dialog, subDialog, true);
    pageShown = true;
  };
  // Runs the work, catching what it throws (see the file comment): true when it threw.
  auto guarded = [&](const std::function<void()>& work) { return runGuarded(ui, work); };
  auto workingStep = [&](const std::function<int()>& work) {
    showPage();
    setRunState(kRunStepRunning);
    ui->updateButtonsFromState(dialog, subDialog);
    const bool threw = guarded([&]() { errorFlag = work(); });
    setRunState(kRunIdle);
    ui->updateButtonsFromState(dialog, subDialog);
    return threw;
  };

  if (record.flags & kDialogBusy) {
    setRunState(kRunBusy);
    ui->updateButtonsFromState(dialog, subDialog);
    ui->showElements(dialog, subDialog, true);
    runTriggers(ui, kTriggerDlgEval, dialog, subDialog);
    pageShown = true;
  }

  // Special names compare exactly; the record is copied, as the work may run for long.
  const std::string name = record.name.str();
  const bool uninstalling = static_cast<bool>(actionLog);
  // An installation into a folder that is not a full path is refused before its first change (the
  // removal of older versions, or the copy step): it would land relative to the current folder.
  const auto refuseFolders = [&]() {
    if (uninstalling || checkDirectoryFields()) return false;
    setControlVariable(kRoleInstallError, "1");
    return true;
  };
  int result = 0;
  if (name == "Uninstall" && !uninstalling) {
    showPage();
    if (refuseFolders()) {
      errorFlag = 1;
    } else {
      setRunState(kRunStepRunning);
      ui->updateButtonsFromState(dialog, subDialog);
      const std::string warning = removeEarlierInstallations(ui);
      setRunState(kRunIdle);
      ui->updateButtonsFromState(dialog, subDialog);
      if (!warning.empty()) {
        ui->addLogLine(warning.c_str(), true);
        if (reportList) reportList->addLine(warning.c_str());
      }
    }
  } else if (name == "Uninstall") {
    workingStep([&]() { return uninstallLegacyApps(ui); });
    if (errorFlag) setControlVariable(kRoleUninstallError, "1");
  } else if (name == "CopyProgress") {
    if (!uninstalling) copyStepStarted = 1;
    const bool threw = workingStep([&]() {
      cleanDirectoryFields();
      if (refuseFolders()) return -1;
      return actionLog ? uninstall(ui, nullptr) : install(ui);
    });
    // A copy step cut short by an error has failed as one that reports its failure: the script's
    // revert and failure dialogs, which test these control variables, must still be reached.
    if (threw) markStepFailed(ui, uninstalling);
    // A failed uninstallation keeps the product registered, with its log and backup file, so that
    // running it again finishes it.
    if (uninstalling && (threw || errorFlag)) uninstallReplayFailed = 1;
  } else if (name == "RevertInstallation") {
    revertDone = 1;
    // The revert undoes a failure: the run has still failed when the revert succeeds, and a revert
    // that fails adds its own failure.
    const bool failedBefore = errorFlag != 0;
    workingStep([&]() { return revertInstallation(ui); });
    if (failedBefore) errorFlag = 1;
  } else if (name == "RevertUninstallation") {
    workingStep([&]() { return revertUninstallation(ui); });
  } else if (name == "RegisterApplication") {
    pageShown = true;
    registrationFault.clear();
    const bool threw =
        guarded([&]() { errorFlag = uninstalling || !registerUninstallEntry() ? 1 : 0; });
    // The registration is the installation's commit. One that could not be written has failed the
    // installation: the product is in place but cannot be removed, so it is reverted now (whatever
    // the script's order of dialogs) and the run does not end as a success.
    if (!uninstalling && (threw || errorFlag)) {
      if (!threw && registrationFault.empty()) {
        logFailure("ERROR: The product could not be registered for its uninstallation");
      } else if (!threw) {
        logFailure("ERROR: The product could not be registered for its uninstallation: %s",
                   registrationFault.c_str());
      }
      markStepFailed(ui, false);
      revertFailedRegistration(ui);
    } else if (!uninstalling) {
      registered = 1;
      settleRun();
    }
  } else if (name == "UnregisterApplication") {
    pageShown = true;
    if (uninstalling && uninstallReplayFailed) {
      errorFlag = 1;
      logDebug("ERROR: The uninstallation failed; the product stays registered to run it again");
    } else if (uninstalling) {
      guarded([&]() {
        char fullName[kFullNameBuffer] = {};
        const bool named = getFullName(fullName, sizeof fullName) == 0;
        errorFlag = named && removeUninstallEntry(fullName) ? 0 : 1;
        // A registration that is not there (it was gone before this run) is told as such.
        if (errorFlag && named && !isAppInstalled(fullName, 0)) {
          logFailure("ERROR: \"%s\" was not registered for its uninstallation any more", fullName);
        } else if (errorFlag) {
          logFailure("ERROR: The uninstall registration of \"%s\" could not be removed", fullName);
        }
      });
      // The log, the backup file and their folders go last, once the product is unregistered.
      // A file that cannot be deleted yet is tried again, and told, at the end of the run.
      guarded([&]() { finishUninstallation(ui, false); });
    }
  } else if (name == "CleanupDetails") {
    guarded([&]() { showCleanupLog(ui); });
    showPage();
  } else if (name == "InstallationCleanup") {
    workingStep([&]() {
      processCleanupLog(ui);
      return 0;
    });
  } else if (name == "PreUninstall") {
    showPage();
    guarded([&]() {
      PrepareUninstall(ui, nullptr);
      errorFlag = 0;
    });
  } else if (name == "PostInstall") {
    guarded([&]() {
      runPostInstall(ui);
      errorFlag = 0;
    });
    result = 1;
  } else if (name == "RunningApps") {
    guarded([&]() { activateRunningApps(dialog, subDialog, ui, record, &pageShown); });
  } else if (name == "ExternalUninstall") {
    guarded([&]() { activateExternalUninstall(dialog, subDialog, ui, record, &pageShown); });
  } else if (name == "Finish" || name == "BadFinish") {
    showPage();
    if (reportList && reportList->count() > 0) {
      // What a run that did not fail still reports (the leftovers of an earlier version's removal
      // under an installation that committed) are warnings.
      const std::string header =
          cutText(formatString("%s %s summary:", uninstalling ? "Uninstallation" : "Installation",
                               runFailed() ? "errors" : "warnings"),
                  kSummaryHeaderBuffer - 1);
      // The window's finish page lists every line on a page of its own; the console's lines run on
      // from the step that showed each one, so it adds only the lines it has not shown.
      if (ui->isGraphical()) {
        reportList->showInUi(ui, header.c_str());
      } else {
        reportList->showUnshownInUi(ui, header.c_str());
      }
    }
  }

  showPage();
  if ((record.flags & kDialogBusy) && runState == kRunBusy) {
    setRunState(kRunIdle);
    ui->updateButtonsFromState(dialog, subDialog);
  }
  if (record.flags & kDialogAutoNext) result = 1;
  return result;
}

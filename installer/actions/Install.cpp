// The copy step of an installation (Wini::install).
//
// In this order: earlier and legacy installations are removed when the user asked for it; the
// action log and the backup file of replaced files are opened on temporary files; the log gets its
// header (the uninstall copy of the script, the backup file) and the variables block; every file of
// the selected file sets is written (InstallOneFile.cpp); the stages of the table below run; the
// installs clean-up log is updated; both temporary files are closed and moved to the places the
// script names, before the result is shown and reported. A failure anywhere marks the installation
// failed and the step goes on; the result -1 and InstallError = "1" then make the engine offer the
// revert.
//
// Both files reach their final names also when the installation failed, since the revert replays
// them. When one cannot be moved there, it stays where it is, the debug log names it and the
// engine remembers it, so that the revert replays it from there: deleting it would leave an
// installation that can never be undone.
#include <cmath>
#include <string>

#include "actions/InstallLogWriter.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "tutils/FileSystem.h"
#include "tutils/PConsole.h"
#include "ui/InstallerUI.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

struct Stage {
  int bit;
  const char* status;
  int (Wini::*run)(InstallerUI*);
};

}  // namespace

int Wini::runAdditionalInstall(InstallerUI* ui) {
  runActions(ui, "AdditionalInstall");
  return 0;
}

bool Wini::writeInstallRecord(const std::function<TUtils::ErrorChain(PConsole&)>& write) {
  if (!installLog) {
    logDebug("ERROR: A record was to be written outside the copy step");
    return false;
  }
  if (installLog->record(write)) return true;
  logDebug("ERROR: Could not write to the install log (%s)", installLog->error().c_str());
  return false;
}

bool Wini::moveToFinalPlace(const char* temp, const char* target, const char* what) {
  if (!target || !*target) {
    logFailure("ERROR: The installation names no place for its %s; it stays in \"%s\"", what, temp);
    return false;
  }
  TUtils::deleteFile(target);
  if (renameFile(temp, target) == 0 || copyFile(temp, target)) return true;
  logFailure("ERROR: Could not move the %s to \"%s\"; it stays in \"%s\"", what, target, temp);
  return false;
}

int Wini::install(InstallerUI* ui) {
  if (!legacyAppsDone) uninstallLegacyApps(ui);

  char logTemp[kPathBuffer] = {};
  if (getTempFileName(logTemp, sizeof logTemp) != 0) {
    logFailure("ERROR: Obtaining temp filename for install temp log!");
    return -1;
  }
  InstallLogWriter log(actionLogSink);
  if (log.open(logTemp) != 0) {
    logFailure("ERROR: Could not open the install temp log (%s)!", logTemp);
    TUtils::deleteFile(logTemp);
    return -1;
  }
  char backupTemp[kPathBuffer] = {};
  if (getTempFileName(backupTemp, sizeof backupTemp) != 0) {
    logFailure("ERROR: Obtaining temp filename for install temp backup!");
    log.close();
    TUtils::deleteFile(logTemp);
    return -1;
  }
  BackupFile backup;
  backup.openWrite(backupTemp);

  bool failed = false;
  char scriptCopy[kPathBuffer] = {};
  char backupPath[kPathBuffer] = {};
  if (getUninstallXmlFile(scriptCopy, sizeof scriptCopy) != 0) scriptCopy[0] = '\0';
  if (getInstallBackupFile(backupPath, sizeof backupPath) != 0) backupPath[0] = '\0';
  const bool headerWritten = log.record([&](PConsole& sink) {
    sink.logLineUncut("%s", scriptCopy);
    sink.logLineUncut("%s", backupPath);
    writeVariablesToLog(&sink);
    return TUtils::ErrorChain();
  });
  if (!headerWritten) {
    logFailure("ERROR: Could not write the install log header (%s)", log.error().c_str());
    failed = true;
  }

  if (ui) ui->beginStatusLine();
  const int count = files.count();
  for (int i = 0; i < count; ++i) installFileRecord(ui, i, count, log, backup, &failed);
  if (ui) ui->addLogLine(nullptr, true);

  static const Stage kStages[] = {
      {kStageEnvironment, "Updating environment variables", &Wini::installEnvironmentActions},
      {kStageIniFiles, "Updating .ini files", &Wini::installIniActions},
      {kStageFileModifications, "Modifying files", &Wini::installFileModifications},
      {kStageShortcuts, "Creating shortcuts", &Wini::installShortcuts},
      {kStageFirewall, "Updating Firewall", &Wini::installFirewallRules},
      {kStageAdditionalInstall, "Running additional installations", &Wini::runAdditionalInstall},
  };
  int errorMask = 0;
  installLog = &log;
  for (const Stage& stage : kStages) {
    if (ui) ui->setStatusText(stage.status);
    if ((this->*stage.run)(ui) != 0) errorMask |= stage.bit;
  }
  installLog = nullptr;

  updateCleanupLog();

  // The log must hold every change made: one that lost records fails the installation.
  if (!log.close()) {
    logFailure("ERROR: Writing the install log failed (%s): %s", logTemp, log.error().c_str());
    failed = true;
  }
  if (backup.close() != 0) {
    logFailure("ERROR: Could not complete the install backup file (%s)", backupTemp);
    failed = true;
  }
  failed = failed || errorMask != 0;

  char logPath[kPathBuffer] = {};
  if (getInstallLogFile(logPath, sizeof logPath) != 0) logPath[0] = '\0';
  installLogLeftAt.clear();
  installBackupLeftAt.clear();
  if (moveToFinalPlace(logTemp, logPath, "install log")) {
    TUtils::deleteFile(logTemp);
  } else {
    installLogLeftAt = logTemp;
    failed = true;
  }
  if (!backupPath[0]) {
    logDebug("WARNING: The installation names no backup file; replaced files cannot come back");
    TUtils::deleteFile(backupTemp);
  } else if (moveToFinalPlace(backupTemp, backupPath, "install backup file")) {
    TUtils::deleteFile(backupTemp);
  } else {
    installBackupLeftAt = backupTemp;
    failed = true;
  }

  if (ui) {
    ui->setOverallProgress(100);
    ui->endStatusLine();
    ui->addLogLine(nullptr, true);
    ui->setStatusText(failed ? "There were errors during the installation."
                             : "The installation was successful.");
  }

  if (failed && (!ui || !ui->ignoreErrors())) {
    logDebug("WARNING: An error ocurred during installation");
    for (const Stage& stage : kStages) {
      if (errorMask & stage.bit) logDebug("ERROR: Encountered an error during %s", stage.status);
    }
    setControlVariable(kRoleInstallError, "1");
    errorFlag = 1;
    if (reportList) {
      for (const Stage& stage : kStages) {
        if (errorMask & stage.bit) {
          reportList->addLine((std::string("Error during: ") + stage.status).c_str());
        }
      }
      reportList->showInUi(ui, "Encountered errors during installation:");
    }
  }
  return failed ? -1 : 0;
}

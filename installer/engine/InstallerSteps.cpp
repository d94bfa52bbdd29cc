// The installation and uninstallation steps of the engine's special dialogs. The install actions
// fill in install, uninstall, uninstallLegacyApps and restoreBackupFile; the bodies here are what
// an engine without them answers. PrepareUninstall only needs the engine's own state.
#include <cstdio>
#include <string>

#include "engine/Installer.h"
#include "engine/ReadWholeLine.h"
#include "tutils/AsciiChars.h"

int Installer::install(InstallerUI*) { return -1; }

int Installer::uninstall(InstallerUI*, const char*) { return -1; }

int Installer::uninstallLegacyApps(InstallerUI*) { return 0; }

int Installer::restoreBackupFile(const char*, InstallerUI*) { return -1; }

std::string Installer::registeredLogFault(const char*, const char*) { return std::string(); }

std::string Installer::productRegisteredWithLog(const char*) { return std::string(); }

std::string Installer::keptRunsNotice(const char*) { return std::string(); }

int Installer::giveBackKeptRun(const std::string& journal, std::string* report) {
  if (report) *report = "ERROR: This installer cannot give back the saved copies of " + journal;
  return -1;
}

int Installer::recoverStoppedRuns(const char*, const char*, InstallerUI*, bool* logRolledBack) {
  if (logRolledBack) *logRolledBack = false;
  return 0;
}

bool Installer::finishUninstallation(InstallerUI*, bool) { return true; }

int Installer::PrepareUninstall(InstallerUI* ui, const char* backupPath) {
  if (!prepareUninstallDone) {
    prepareUninstallDone = 1;
    if (backupPath) {
      backupFilePath = backupPath;
    } else if (actionLog) {
      // The action log's first line names the install script, its second the backup file.
      std::rewind(actionLog.get());
      std::string line;
      readWholeLine(actionLog.get(), &line);
      readWholeLine(actionLog.get(), &line);
      while (!line.empty() && TUtils::isSpaceChar(line.back())) line.pop_back();
      backupFilePath = line;
      std::rewind(actionLog.get());
    } else {
      logDebug(
          "WARNING: PrepareUninstall called without open action log and no specified backup "
          "file!");
    }
  }
  return runPreUninstallOnce(ui);
}

// Reverting: a failed installation is undone by replaying its own action log where it lies, and the
// earlier installations that this run uninstalled are brought back from their backups. Every step
// is tried whatever failed before it (an error the undo throws included); the failures make up the
// result. An installation cancelled after its copy step began is reverted the same way when the run
// ends, and one whose registration failed at once.
//
// A revert that undid everything settles the run (its journal goes); one that could not keeps the
// journal, says so and names the command that finishes it.
#include <cstdio>
#include <string>

#include "engine/CopyFileRaw.h"
#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ReadWholeLine.h"
#include "engine/ReportList.h"
#include "engine/SystemErrorText.h"
#include "plat/FileHandle.h"
#include "tutils/AsciiChars.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "tutils/ProgramPath.h"
#include "engine/InstallerUI.h"

int Installer::revertInstallation(InstallerUI* ui) {
  logDebug("Reverting installation!");
  int result = 1;
  bool undoFailed = false;
  char backupPath[TUtils::kPathBufferSize] = {};
  char logPath[TUtils::kPathBufferSize] = {};
  if (getInstallBackupFile(backupPath, sizeof backupPath) != 0) backupPath[0] = '\0';
  if (getInstallLogFile(logPath, sizeof logPath) != 0) logPath[0] = '\0';
  // A log or backup file the copy step could not move to its place is replayed where it stayed
  // (whatever the named place holds is not this installation's).
  const auto useLeftAt = [](char* path, size_t size, const std::string& leftAt) {
    if (leftAt.empty() || leftAt.size() >= size || !TUtils::fileExists(leftAt.c_str())) return;
    leftAt.copy(path, leftAt.size());
    path[leftAt.size()] = '\0';
  };
  // A log at the place that the copy step did not put there is not this run's to replay.
  if (!logPlaceMayBeTheRuns) logPath[0] = '\0';
  useLeftAt(logPath, sizeof logPath, runLogAt);
  useLeftAt(backupPath, sizeof backupPath, runBackupAt);
  useLeftAt(logPath, sizeof logPath, installLogLeftAt);
  useLeftAt(backupPath, sizeof backupPath, installBackupLeftAt);

  if (!actionLog && logPath[0] && TUtils::fileExists(logPath)) {
    // The log is replayed where it is, read only: a revert needs no free space to start. While it
    // is open as the action log, the engine behaves as in an uninstallation.
    actionLog.reset(TUtils::fopenUtf8(logPath, "rb"));
    if (!actionLog) {
      logFailure("ERROR: Unable to open the installation log file (%s)!", logPath);
      undoFailed = true;
    } else {
      struct Restore {
        plat::FileHandle& log;
        int& reverting;
        std::string& replayed;
        ~Restore() {
          log.reset();
          reverting = 0;
          replayed.clear();
        }
      } restore{actionLog, revertReplay, revertLogPath};
      revertReplay = 1;
      revertLogPath = logPath;
      logDebug("Uninstalling current installation (Revert)");
      // An undo cut short by an error has failed; the earlier installations are still restored.
      if (runGuarded(ui, [&]() { result = uninstall(ui, backupPath[0] ? backupPath : nullptr); })) {
        result = -1;
      }
      undoFailed = result != 0;
    }
  }

  const int restored = revertUninstallation(ui);
  const int outcome = result != 0 || restored != 0 ? 1 : 0;
  if (copyStepStarted && (undoFailed || restored != 0)) {
    // The journal stays: the next run of the installer, or the uninstallation of this log, takes
    // the roll-back up where it stopped.
    revertFailed = 1;
    const std::string line = formatString(
        "ERROR: The installation could not be reverted completely. To finish, run \"%s\" "
        "-uninstallFile=\"%s\"",
        programPath(), logPath);
    logDebug("%s", line.c_str());
    if (ui) ui->addLogLine(line.c_str(), true);
    if (reportList) reportList->addLine(line.c_str());
  } else if (copyStepStarted) {
    // Undone whole: nothing is left for the next run to do, and the log and backup file that
    // stayed in the temporary folder (a move to their places failed) have served.
    revertFailed = 0;
    if (!borrowedJournal && runJournal().active() && !runJournal().removeTemporaries()) {
      logDebug("WARNING: A temporary file of the run could not be removed");
    }
    settleRun();
  }
  return outcome;
}

void Installer::revertCancelledInstallation() {
  if (!aborted.load() || !copyStepStarted || revertDone || actionLog) return;
  logDebug("Reverting the installation that was cancelled after its copy step began");
  revertDone = 1;
  if (revertInstallation(nullptr) != 0) errorFlag = 1;
}

int Installer::revertUninstallation(InstallerUI* ui) {
  logDebug("Reverting uninstallation");
  if (previousInstallState == 0 && legacyInstallCount <= 0 && legacyLogCount <= 0) return 0;
  // The earlier installations this run removed, and the log and backup file of one that it
  // carried forward (set aside only).
  if (uninstallBackups.count() == 0 && tempCopies.count() == 0) return 0;
  logDebug("Unpacking backup of previous installation and legacy applications");
  bool failed = false;
  for (int i = 0; i < uninstallBackups.count(); ++i) {
    if (!unpackBackup(ui, uninstallBackups.at(i))) failed = true;
  }
  // A saved file that cannot be put back is a failed restore too.
  for (int i = 0; i < tempCopies.count(); ++i) {
    const TUtils::StringPair& saved = tempCopies.at(i);
    if (copyFileReplacing(saved.second.text(), saved.first.text())) continue;
    failed = true;
    const std::string reason = lastSystemErrorText();
    const std::string path = saved.first.isNull() ? "" : saved.first.text();
    reportFailedChange(ui, "FAILED to restore " + path, "Could not restore the file " + path,
                       reason, true);
  }
  return failed ? 1 : 0;
}

bool Installer::unpackBackup(InstallerUI* ui, const TUtils::StringTriple& backup) {
  if (backup.first.isEmpty() || backup.second.isEmpty() || backup.third.isEmpty()) return false;
  logDebug("Unpacking backup for application: \"%s\"", backup.first.text());
  {
    plat::FileHandle folders(TUtils::fopenUtf8(backup.third.text(), "rb"));
    if (!folders) {
      logDebug("ERROR: Could not open backup dirs file (%s)!", backup.third.text());
      return false;
    }
    std::string line;
    while (readWholeLine(folders.get(), &line)) {
      while (!line.empty() && TUtils::isSpaceChar(line.back())) line.pop_back();
      createDirectories(line.c_str());
    }
  }

  const bool restored = restoreBackupFile(backup.second.text(), ui) == 0;
  if (!restored) logDebug("ERROR: Unpacking backup file (%s)!", backup.second.text());
  return restored;
}

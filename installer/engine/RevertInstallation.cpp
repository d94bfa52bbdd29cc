// Reverting: a failed installation is undone by replaying a copy of its own action log, and the
// earlier installations that this run uninstalled are brought back from their backups. Every step
// is tried whatever failed before it (an error the undo throws included); the failures make up the
// result. An installation cancelled
// after its copy step began is reverted the same way when the run ends.
#include <cstdio>
#include <string>

#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ReadWholeLine.h"
#include "engine/ReportList.h"
#include "plat/FileHandle.h"
#include "tutils/AsciiChars.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "ui/InstallerUI.h"

int Installer::revertInstallation(InstallerUI* ui) {
  logDebug("Reverting installation!");
  int result = 1;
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
  useLeftAt(logPath, sizeof logPath, installLogLeftAt);
  useLeftAt(backupPath, sizeof backupPath, installBackupLeftAt);

  if (!actionLog && logPath[0] && TUtils::fileExists(logPath)) {
    char copy[TUtils::kPathBufferSize] = {};
    if (getTempFileName(copy, sizeof copy) != 0 || !copyFile(logPath, copy)) {
      logFailure("ERROR: Unable to copy the installation log file for temporary use (%s)!",
                 logPath);
    } else {
      // While the copy is open as the action log, the engine behaves as in an uninstallation.
      actionLog = TUtils::fopenUtf8(copy, "rb");
      if (actionLog) {
        struct Restore {
          FILE*& log;
          ~Restore() { plat::closeFile(log); }
        } restore{actionLog};
        logDebug("Uninstalling current installation (Revert)");
        // An undo cut short by an error has failed; the copy still goes and the earlier
        // installations are still restored.
        if (runGuarded(ui,
                       [&]() { result = uninstall(ui, backupPath[0] ? backupPath : nullptr); })) {
          result = -1;
        }
      }
    }
    if (copy[0]) TUtils::deleteFile(copy);
  }

  const int restored = revertUninstallation(ui);
  return result != 0 || restored != 0 ? 1 : 0;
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
  if (uninstallBackups.count() == 0) return 0;
  logDebug("Unpacking backup of previous installation and legacy applications");
  bool failed = false;
  for (int i = 0; i < uninstallBackups.count(); ++i) {
    if (!unpackBackup(ui, uninstallBackups.at(i))) failed = true;
  }
  // A saved file that cannot be put back is a failed restore too.
  for (int i = 0; i < tempCopies.count(); ++i) {
    const TUtils::StringPair& saved = tempCopies.at(i);
    if (copyFile(saved.second.text(), saved.first.text())) continue;
    failed = true;
    const std::string line =
        formatString("FAILED to restore %s", saved.first.isNull() ? "" : saved.first.text());
    logDebug("ERROR: %s", line.c_str());
    if (ui) ui->addLogLine(line.c_str(), true);
    if (reportList) reportList->addLine(line.c_str());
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

// Restoring the backup an installation took of an earlier one before removing it
// (Wini::restoreBackupFile): a revert or a roll-back puts every saved file back as it was, whatever
// the installation and the earlier one's own uninstallation wrote there since.
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"

int Wini::restoreBackupFile(const char* backupPath, InstallerUI* ui) {
  BackupFile backup;
  if (!backupPath || backup.openRead(backupPath) != 0) {
    logDebug("ERROR: Could not open the backup file (%s)", backupPath ? backupPath : "");
    return -1;
  }
  // The restore's own lines go to a sink that is never opened.
  const int result = backup.restore(nullptr, ui, true);
  // A saved file that could not be written back is a failed restore, though the rest came back.
  reportFailedRestores(backup);
  // A damaged saved copy is not given back: the file stays as it is, and the restore has failed.
  for (const std::string& path : backup.damagedPaths()) {
    logDebug("ERROR: The saved copy of \"%s\" in the backup file (%s) is damaged", path.c_str(),
             backupPath);
    if (reportList) {
      reportList->addLine(("FAILED to restore " + path + ": its saved copy is damaged").c_str());
    }
  }
  backup.close();
  return result == 0 && backup.failedPaths().empty() ? 0 : -1;
}

bool Wini::reportFailedRestores(const BackupFile& backup) {
  for (size_t i = 0; i < backup.failedPaths().size(); ++i) {
    const std::string& path = backup.failedPaths()[i];
    const std::string& reason = backup.failedReasons()[i];
    const std::string why = reason.empty() ? std::string() : ": " + reason;
    if (reportList) reportList->addLine(("FAILED to restore " + path + why).c_str());
    logFailure("ERROR: Could not restore the file %s%s", path.c_str(), why.c_str());
  }
  return !backup.failedPaths().empty();
}

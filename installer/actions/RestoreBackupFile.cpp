// Restoring a backup file of replaced files (Wini::restoreBackupFile).
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"

int Wini::restoreBackupFile(const char* backupPath, InstallerUI* ui) {
  BackupFile backup;
  if (!backupPath || backup.openRead(backupPath) != 0) {
    logDebug("ERROR: Could not open the backup file (%s)", backupPath ? backupPath : "");
    return -1;
  }
  // The restore's own lines go to a sink that is never opened.
  const int result = backup.restore(nullptr, ui);
  backup.close();
  return result == 0 ? 0 : -1;
}

// The end points of a run's journal (RunJournal.h): the commit, and what the end of the run leaves.
//
// An installation commits when its registration is written (RegisterApplication); an installation
// that the script never registers commits when the run ends, as does one whose failure the script
// chose not to revert (a run that ignores errors). An uninstallation commits when its last
// deletions are made (finishUninstallation), or, when its replay failed, at the end of the run: the
// product stays registered with its log and backup, and running it again finishes it. A revert
// that could not undo everything keeps the journal, so that the next run of the installer finishes
// the roll-back.
#include "engine/Installer.h"
#include "plat/DiskSync.h"

void Installer::settleRun() {
  RunJournal& journal = runJournal();
  if (!journal.active() || borrowedJournal) return;
  // What the run kept for a roll-back (the earlier installation it saved, files it set aside) goes
  // before the journal, so that a run stopped in between leaves the journal by which the next run
  // removes the rest. An action log or backup file that could not reach its place stays where it
  // is: it is the product's own now.
  if (installLogLeftAt.empty() && installBackupLeftAt.empty() && !journal.removeTemporaries()) {
    logDebug("WARNING: Some temporary files of the run could not be removed");
  }
  // What the run did is on disk before the journal that would finish or undo it goes: every file
  // it wrote was synced when written; the names it changed since its last sync (files deleted,
  // moved or made, its temporary files removed) are synced here, in their folders only.
  if (!plat::syncChangedFolders()) {
    logDebug("WARNING: What the run wrote could not be forced to disk; its journal stays");
    journal.release();
    return;
  }
  if (!journal.remove()) logDebug("WARNING: The run's journal could not be removed");
}

void Installer::endRun(InstallerUI* ui) {
  revertCancelledInstallation();
  RunJournal& journal = runJournal();
  if (!journal.active() || borrowedJournal) return;
  if (revertFailed) {
    logDebug("ERROR: The revert did not finish; the next run of the installer finishes it (%s)",
             journal.path().c_str());
    journal.release();
    return;
  }
  if (ownUninstallation && !finishUninstallation(ui, true)) {
    logDebug("ERROR: The uninstallation's last deletions did not finish; the next run makes them");
    journal.release();
    return;
  }
  settleRun();
}

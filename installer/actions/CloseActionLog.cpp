// Closing an uninstallation (Wini::closeActionLog).
//
// The saved earlier installations and the set-aside files are temporary files of the run. While
// the run's journal is still open (a revert that did not finish, a run an error ended), they stay
// with it: the next run of the installer takes the run over and needs them to finish the roll-back.
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "tutils/FileSystem.h"

int Wini::closeActionLog() {
  releasePayload();
  actionLog.reset();
  // A journal still held, or one a revert that could not finish left for the next run, names
  // these files: the run that takes it over restores from them and removes them.
  const bool keepForNextRun = ownJournal.active() || revertFailed;
  for (const TUtils::StringTriple& saved : uninstallBackups) {
    if (keepForNextRun) break;
    if (!saved.second.isEmpty()) TUtils::deleteFile(saved.second.text());
    if (!saved.third.isEmpty()) TUtils::deleteFile(saved.third.text());
  }
  uninstallBackups.clear();
  for (const TUtils::StringPair& copy : tempCopies) {
    if (keepForNextRun) break;
    if (!copy.second.isEmpty()) TUtils::deleteFile(copy.second.text());
  }
  tempCopies.clear();
  return 0;
}

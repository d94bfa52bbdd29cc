// The last step of the product's own uninstallation (Wini::finishUninstallation): once the product
// is unregistered, the files the replay kept for the end go (the action log, the backup file, the
// uninstall copy of the script), then the created folders that held them.
//
// Until then they stay, so that an uninstallation that failed or stopped can run again from its
// registration. The replay notes them in the run's journal ("REMOVE" path, "REMOVEDIR" levels
// folder, and "REPLAYED" once every record was undone): the run that takes over a stopped
// uninstallation makes the same deletions when the product is no longer registered.
#include <string>

#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "tutils/FileSystem.h"
#include "ui/InstallerUI.h"

void Wini::noteLastDeletions(bool replayed) {
  replayed_ = replayed;
  RunJournal& journal = runJournal();
  if (!journal.active()) return;
  bool noted = true;
  for (const std::string& file : lastFiles_)
    noted = journal.note({RunJournal::kRemove, file}) && noted;
  for (const CreatedDirRecord& dir : lastDirs_) {
    noted = journal.note({RunJournal::kRemoveDir, std::to_string(dir.levels), dir.folder}) && noted;
  }
  if (replayed && noted) journal.note({RunJournal::kReplayed});
}

bool Wini::deleteLastFiles(const std::vector<std::string>& files,
                           const std::vector<CreatedDirRecord>& dirs, InstallerUI* ui) {
  bool clean = true;
  for (const std::string& file : files) {
    if (TUtils::deleteFile(file.c_str()) == 0) {
      if (ui) ui->addLogLine(("Delete " + file).c_str(), false);
    } else if (plat::exists(file)) {
      const std::string text = "FAILED to delete " + file;
      if (ui) ui->addLogLine(text.c_str(), false);
      if (reportList) reportList->addLine(text.c_str());
      clean = false;
    }
  }
  for (const CreatedDirRecord& dir : dirs) {
    if (removeCreatedDirs(dir, nullptr, ui, reportList)) clean = false;
  }
  if (ui) ui->addLogLine(nullptr, true);
  return clean;
}

bool Wini::finishUninstallation(InstallerUI* ui) {
  if (!ownUninstallation || !replayed_ || uninstallReplayFailed) return true;
  if (lastFiles_.empty() && lastDirs_.empty()) return true;
  char name[kFullNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0 || isAppInstalled(name, 0)) {
    // Still registered: its log and backup stay with it, to uninstall it again.
    return true;
  }
  const bool clean = deleteLastFiles(lastFiles_, lastDirs_, ui);
  if (clean) {
    lastFiles_.clear();
    lastDirs_.clear();
  }
  return clean;
}

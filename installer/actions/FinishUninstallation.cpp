// The last step of the product's own uninstallation (Wini::finishUninstallation): once the product
// is unregistered, the files the replay kept for the end go (the action log, the backup file, the
// uninstall copy of the script), then the created folders that held them.
//
// A file that cannot be deleted at the unregistration is tried again at the end of the run, and
// only then told (with the folders that hold it): a failure is reported only for what stays.
//
// Until then they stay, so that an uninstallation that failed or stopped can run again from its
// registration. The replay notes them in the run's journal ("REMOVE" path, "REMOVEDIR" levels
// folder, and "REPLAYED" once every record was undone): the run that takes over a stopped
// uninstallation makes the same deletions when the product is no longer registered.
#include <string>
#include <vector>

#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "tutils/FileSystem.h"
#include "engine/InstallerUI.h"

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
                           const std::vector<CreatedDirRecord>& dirs, InstallerUI* ui,
                           bool tellFailures) {
  bool clean = true;
  for (const std::string& file : files) {
    if (TUtils::deleteFile(file.c_str()) == 0) {
      if (ui) ui->addLogLine(("Delete " + file).c_str(), false);
    } else if (plat::exists(file)) {
      clean = false;
      if (!tellFailures) {
        logDebug("The file %s cannot be deleted yet; it is tried again", file.c_str());
        continue;
      }
      const std::string text = "FAILED to delete " + file;
      if (ui) ui->addLogLine(text.c_str(), false);
      if (reportList) reportList->addLine(text.c_str());
    }
  }
  // The folders that hold a file that is tried again wait for it.
  if (clean || tellFailures) {
    for (const CreatedDirRecord& dir : dirs) {
      if (removeCreatedDirs(dir, nullptr, ui, reportList)) clean = false;
    }
  }
  if (ui) ui->addLogLine(nullptr, true);
  return clean;
}

bool Wini::finishUninstallation(InstallerUI* ui, bool last) {
  if (!ownUninstallation || !replayed_ || uninstallReplayFailed) return true;
  if (lastFiles_.empty() && lastDirs_.empty()) return true;
  char name[kFullNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0 || isAppInstalled(name, 0)) {
    // Still registered: its log and backup stay with it, to uninstall it again.
    return true;
  }
  const bool clean = deleteLastFiles(lastFiles_, lastDirs_, ui, last);
  if (clean) {
    lastFiles_.clear();
    lastDirs_.clear();
  } else {
    // What is gone is not tried again.
    std::vector<std::string> files;
    for (const std::string& file : lastFiles_) {
      if (plat::exists(file)) files.push_back(file);
    }
    lastFiles_.swap(files);
  }
  return clean;
}

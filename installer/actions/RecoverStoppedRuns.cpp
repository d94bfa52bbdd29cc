// Taking over the runs that stopped half way (Wini::recoverStoppedRuns): the journals
// (RunJournal.h) that no living process holds, of the product or of the action log this run works
// with.
//
// An installation (journal "RUN install") that had not committed is rolled back, from what it
// noted: its action log ("LOG", or, once "FINAL" was noted and the log moved, the place it moved
// to) is replayed with its backup file ("BACKUP", or its final place), on an engine of its own that
// knows no script, as a revert is; the log and backup file it moved to their places go with it;
// then the earlier installations it had removed come back as they were ("SAVED": their folders made
// again and their files written back; "ASIDE": the files set aside copied back). "UNDONE" is noted
// once the replay is done, so that a roll-back that itself stops is taken up again without
// replaying the log a second time (the log's place may hold the earlier installation's log by
// then). A replay that undid every record deletes the log last, after noting what it deletes at
// its end ("REMOVE", "REMOVEDIR"): a run stopped once the log is gone has only those left to
// delete. An installation that had noted "REGISTER" and whose registration the registry holds as
// noted had committed: only its temporary files go.
//
// An uninstallation (journal "RUN uninstall") leaves nothing to roll back: its product is still
// registered with its log and backup file, and running it again finishes it. Once its product is
// no longer registered and its replay had succeeded ("REPLAYED"), the files and folders it kept for
// its end ("REMOVE", "REMOVEDIR") are deleted.
//
// A relaunch (journal "RUN relaunch") leaves its folder of copies, which goes (when no living run
// of the product may still use it).
//
// Whatever a run taken over leaves in the temporary folder goes with its journal, and so does a
// new clean-up log it was writing beside the machine-wide one. A journal without
// its first line belongs to a run that stopped before its first change: it just goes.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "actions/PathKey.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/Wini.h"
#include "engine/CleanupLog.h"
#include "engine/CopyFileRaw.h"
#include "engine/RelaunchCopies.h"
#include "engine/ReadWholeLine.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/KnownFolders.h"
#include "tutils/AsciiChars.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/ProgramPath.h"
#include "ui/InstallerUI.h"

namespace {

// The second field of the last entry with that word ("" when there is none).
std::string fieldOf(const RunJournal& journal, const char* word, size_t index = 1) {
  const std::vector<RunJournal::Entry> entries = journal.entriesOf(word);
  if (entries.empty() || entries.back().size() <= index) return std::string();
  return entries.back()[index];
}

bool samePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && pathKey(a) == pathKey(b);
}

// True when the journal is of this product's runs or of the action log at logPath. The relaunch
// whose folder holds logPath started this run: its copies are in use.
bool concerns(const RunJournal& journal, const char* product, const char* logPath) {
  if (journal.kind() == RunJournal::kRelaunchRun && logPath && !journal.id().empty() &&
      pathIsWithin(logPath, plat::tempFolder() + "\\" + kRelaunchFolderPrefix + journal.id())) {
    return false;
  }
  if (product && *product && journal.product() == product) return true;
  if (!logPath || !*logPath) return false;
  return samePath(fieldOf(journal, RunJournal::kLog), logPath) ||
         samePath(fieldOf(journal, RunJournal::kFinal), logPath) ||
         samePath(fieldOf(journal, RunJournal::kUninstall), logPath);
}

// The files and folders a run noted for its end ("REMOVE", "REMOVEDIR").
void lastDeletionsOf(const RunJournal& journal, std::vector<std::string>* files,
                     std::vector<CreatedDirRecord>* dirs) {
  for (const RunJournal::Entry& entry : journal.entriesOf(RunJournal::kRemove)) {
    if (entry.size() == 2) files->push_back(entry[1]);
  }
  for (const RunJournal::Entry& entry : journal.entriesOf(RunJournal::kRemoveDir)) {
    if (entry.size() == 3) {
      dirs->push_back(CreatedDirRecord{entry[2], std::atoi(entry[1].c_str())});
    }
  }
}

// Tells the user one line: on the console front end; in a message box of the graphical one (which
// shows it as its window comes, or as it ends when it never came) and on standard output; without
// a front end on standard output.
void tell(InstallerUI* ui, const std::string& line) {
  if (ui && !ui->isGraphical()) {
    ui->addLogLine(line.c_str(), true);
    return;
  }
  if (ui) ui->messageBox(line.c_str(), 1);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int Wini::recoverStoppedRuns(const char* product, const char* logPath, InstallerUI* ui,
                             bool* logRolledBack) {
  if (logRolledBack) *logRolledBack = false;
  struct Found {
    std::string path;
    RunJournal::Kind kind;
    std::string product;
    bool concerned;
  };
  // First look at every journal, the living runs' too: a living run of the product stops this one.
  std::vector<Found> stopped;
  bool living = false;
  for (const std::string& path : RunJournal::journalPaths()) {
    if (runJournal().active() && samePath(path, runJournal().path())) continue;
    RunJournal journal;
    bool busy = false;
    const bool taken = journal.adopt(path, &busy);
    const bool concerned = concerns(journal, product, logPath);
    if (!taken) {
      // A relaunch's journal is held by the run that started this one.
      if (busy && concerned && journal.kind() != RunJournal::kRelaunchRun) living = true;
      continue;
    }
    if (journal.entries().empty()) {
      // Stopped before its first change.
      journal.removeTemporaries();
      journal.remove();
      continue;
    }
    if (concerned) stopped.push_back({path, journal.kind(), journal.product(), concerned});
  }
  if (living) {
    tell(ui, "Another run of the installer for " + std::string(product ? product : "") +
                 " is in progress; try again once it has ended.");
    logDebug("ERROR: Another run of the installer for \"%s\" is in progress", product);
    return -1;
  }

  int result = 0;
  for (const Found& found : stopped) {
    RunJournal journal;
    bool busy = false;
    if (!journal.adopt(found.path, &busy)) continue;
    std::string notice;
    const int done = finishStoppedRun(journal, ui, &notice);
    if (done != 0) result = -1;
    if (done == 0 && found.kind != RunJournal::kRelaunchRun && logRolledBack) {
      *logRolledBack = true;
    }
    if (!notice.empty()) {
      logDebug("%s", notice.c_str());
      tell(ui, notice);
    }
  }
  return result;
}

int Wini::finishStoppedRun(RunJournal& journal, InstallerUI* ui, std::string* notice) {
  logDebug("Taking over the stopped run of \"%s\" (%s)", journal.product().c_str(),
           journal.path().c_str());
  // A run stopped while it rewrote the machine-wide clean-up log left its new file beside it.
  const TUtils::CharString cleanup = cleanupLogPath();
  if (!cleanup.isEmpty()) plat::removeReplacementLeftovers(std::string(cleanup.text()));
  switch (journal.kind()) {
    case RunJournal::kInstallRun:
      return rollBackStoppedInstallation(journal, ui, notice);
    case RunJournal::kUninstallRun:
      return finishStoppedUninstallation(journal, notice);
    case RunJournal::kRelaunchRun:
      break;
  }
  if (!journal.removeTemporaries()) {
    journal.release();
    return -1;
  }
  journal.remove();
  return 0;
}

int Wini::rollBackStoppedInstallation(RunJournal& journal, InstallerUI* ui, std::string* notice) {
  const std::string product = journal.product();
  const std::vector<RunJournal::Entry> registered = journal.entriesOf(RunJournal::kRegister);
  if (!registered.empty() && registered.back().size() == 3) {
    std::string version, uninstallString;
    if (readUninstallValue(product.c_str(), u"DisplayVersion", &version, 0) &&
        readUninstallValue(product.c_str(), u"UninstallString", &uninstallString, 0) &&
        version == registered.back()[1] && uninstallString == registered.back()[2]) {
      // It had committed: what it made stays.
      journal.removeTemporaries();
      journal.remove();
      *notice = "The installation of " + product + " that was stopped had been completed.";
      return 0;
    }
  }

  const std::string tempLog = fieldOf(journal, RunJournal::kLog);
  const std::string tempBackup = fieldOf(journal, RunJournal::kBackup);
  const bool moved = journal.has(RunJournal::kFinal);
  const std::string finalLog = fieldOf(journal, RunJournal::kFinal, 1);
  const std::string finalBackup = fieldOf(journal, RunJournal::kFinal, 2);
  const bool logAtTemp = !tempLog.empty() && plat::exists(tempLog);
  const bool backupAtTemp = !tempBackup.empty() && plat::exists(tempBackup);
  const std::string log = logAtTemp ? tempLog : moved && plat::exists(finalLog) ? finalLog : "";
  const std::string backup = backupAtTemp ? tempBackup : moved ? finalBackup : "";
  bool undone = true;
  if (!journal.has(RunJournal::kUndone)) {
    if (!log.empty()) {
      Wini other(debugLevel_, graphical_, ignoreErrors_);
      other.setDebugLog(debugLog, debugLevel);
      other.borrowedJournal = &journal;
      other.revertReplay = 1;
      // The log and backup file it had moved to their places were its own.
      if (moved && !logAtTemp && !finalLog.empty()) other.removeAtEnd_.push_back(finalLog);
      if (moved && !backupAtTemp && !finalBackup.empty()) {
        other.removeAtEnd_.push_back(finalBackup);
      }
      if (other.loadPayload(log.c_str(), 0, kModeUninstall | kModeBackup) != 0) {
        undone = false;
      } else {
        logDebug("Rolling back the stopped installation from \"%s\"", log.c_str());
        undone = other.uninstall(ui, backup.empty() ? nullptr : backup.c_str()) == 0;
        other.closeActionLog();
      }
    } else {
      // A revert or roll-back that undid every record deletes its log last: stopped after that,
      // it has left the files and folders it noted for its end.
      std::vector<std::string> files;
      std::vector<CreatedDirRecord> dirs;
      lastDeletionsOf(journal, &files, &dirs);
      undone = deleteLastFiles(files, dirs, ui);
    }
    undone = undone && journal.note({RunJournal::kUndone});
  }

  bool restored = undone;
  if (undone) {
    // The earlier installations it removed come back as they were.
    for (const RunJournal::Entry& saved : journal.entriesOf(RunJournal::kSaved)) {
      if (saved.size() != 4) continue;
      // Read in binary, as the revert reads it: the line ends' CR goes with the trailing blanks.
      plat::FileHandle folders(TUtils::fopenUtf8(saved[3].c_str(), "rb"));
      std::string line;
      while (folders && readWholeLine(folders.get(), &line)) {
        while (!line.empty() && TUtils::isSpaceChar(line.back())) line.pop_back();
        createDirectories(line.c_str());
      }
      if (restoreBackupFile(saved[2].c_str(), ui) != 0) restored = false;
    }
    for (const RunJournal::Entry& aside : journal.entriesOf(RunJournal::kAside)) {
      if (aside.size() == 3 && !copyFileReplacing(aside[2].c_str(), aside[1].c_str())) {
        restored = false;
      }
    }
  }
  if (!restored) {
    const std::string finishLog = logAtTemp ? tempLog : finalLog;
    *notice = "The installation of " + product +
              " that was stopped could not be rolled back completely. To finish, run \"" +
              programPath() + "\" -uninstallFile=\"" + finishLog + "\"";
    journal.release();
    return -1;
  }
  journal.removeTemporaries();
  journal.remove();
  *notice = "The installation of " + product + " that was stopped has been rolled back.";
  return 0;
}

int Wini::finishStoppedUninstallation(RunJournal& journal, std::string* notice) {
  const std::string product = journal.product();
  std::vector<std::string> files;
  std::vector<CreatedDirRecord> dirs;
  lastDeletionsOf(journal, &files, &dirs);
  bool finished = true;
  if (journal.has(RunJournal::kReplayed) && !isAppInstalled(product.c_str(), 0) &&
      (!files.empty() || !dirs.empty())) {
    finished = deleteLastFiles(files, dirs, nullptr);
    *notice = finished ? "The uninstallation of " + product + " that was stopped has been finished."
                       : "The uninstallation of " + product +
                             " that was stopped could not be finished; its files are left.";
  }
  if (!finished || !journal.removeTemporaries()) {
    journal.release();
    return -1;
  }
  journal.remove();
  return 0;
}

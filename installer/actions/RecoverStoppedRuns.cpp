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
// noted (its version, uninstall string and, where noted, its log's digest) had committed: only its
// temporary files go.
//
// An uninstallation (journal "RUN uninstall") leaves nothing to roll back: its product is still
// registered with its log and backup file, and running it again finishes it. Once its product is
// no longer registered and its replay had succeeded ("REPLAYED"), the files and folders it kept for
// its end ("REMOVE", "REMOVEDIR") are deleted.
//
// A relaunch (journal "RUN relaunch") leaves its folder of copies, which goes (when no living run
// of the product may still use it). Once it had started its copy ("STARTED"), the copy may have
// uninstalled the product and taken its action log away: that log is then no longer wanted.
//
// Whatever a run taken over leaves in the folder of runs goes with its journal, and so does a
// new clean-up log it was writing beside the machine-wide one. A journal that names no run goes
// only when the run left no file with anything in it (it stopped before its first change).
//
// What a journal says is input: one that is not a private file of the running user, or whose
// entries name what the run could not have named (JournalCheck.h), is never acted on; one the
// roll-back cannot make sense of (no action log where a copy step had begun, say) leaves every
// file of the run as it is. Either is set aside under a name no run takes over, the user is told
// which file it is and where the saved copies are, and the run fails. A roll-back that has done
// all it can (the files it leaves have no saved copy any more) names them and ends: no stopped
// run blocks the product for good.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "actions/JournalCheck.h"
#include "actions/PathKey.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/Wini.h"
#include "engine/CleanupLog.h"
#include "engine/CopyFileRaw.h"
#include "engine/RelaunchCopies.h"
#include "engine/ReadWholeLine.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/KnownFolders.h"
#include "plat/MadeTime.h"
#include "plat/RegistryText.h"
#include "tutils/AsciiChars.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/ProgramPath.h"
#include "tutils/TerminalPrint.h"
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

// True when the journal is of this product's runs or of the action log at logPath: the log it
// wrote or replays, the earlier installation's log it set aside, or the log registered for its
// product; logPath may also name the journal itself. The relaunch whose folder holds logPath
// started this run: its copies are in use.
bool concerns(const RunJournal& journal, const char* product, const char* logPath) {
  if (journal.kind() == RunJournal::kRelaunchRun && logPath && !journal.id().empty() &&
      pathIsWithin(logPath, plat::tempFolder() + "\\" + kRelaunchFolderPrefix + journal.id())) {
    return false;
  }
  if (product && *product && journal.product() == product) return true;
  if (!logPath || !*logPath) return false;
  if (samePath(journal.path(), logPath)) return true;
  for (const RunJournal::Entry& entry : journal.entries()) {
    if (entry.size() < 2) continue;
    const std::string& word = entry[0];
    if ((word == RunJournal::kLog || word == RunJournal::kFinal || word == RunJournal::kUninstall ||
         word == RunJournal::kAside) &&
        samePath(entry[1], logPath)) {
      return true;
    }
  }
  // A stopped installation over the product may have taken its log away, or not yet replaced it.
  std::string registered;
  if (journal.product().empty() ||
      !readUninstallValue(journal.product().c_str(), u"UninstallString", &registered, 0)) {
    return false;
  }
  const std::string command = pathKey(registered);
  const std::string log = pathKey(logPath);
  for (size_t at = command.find(log); at != std::string::npos; at = command.find(log, at + 1)) {
    const size_t end = at + log.size();
    if (end == command.size() || command[end] == '"' || command[end] == ' ') return true;
  }
  return false;
}

// The run's files that hold something: where the saved copies of a run that cannot be rolled
// back are.
std::string filesWithData(const RunJournal& journal) {
  std::string list;
  for (const std::string& path : journal.filesOfRun()) {
    if (plat::fileSize(path) > 0) list += (list.empty() ? "" : ", ") + path;
  }
  return list;
}

// True when a file of the run that no entry names is a backup file holding an entry.
bool unnamedBackups(const RunJournal& journal) {
  static const char kHeader[] = "Quill Software installer backup file.\n";
  std::vector<std::string> named;
  for (const RunJournal::Entry& entry : journal.entries()) {
    for (size_t i = 1; i < entry.size(); ++i) named.push_back(pathKey(entry[i]));
  }
  for (const std::string& path : journal.filesOfRun()) {
    if (plat::fileSize(path) <= BackupFile::kHeaderSize) continue;
    if (std::find(named.begin(), named.end(), pathKey(path)) != named.end()) continue;
    plat::FileHandle file(plat::openFile(path, "rb"));
    char head[sizeof kHeader - 1] = {};
    if (file && std::fread(head, 1, sizeof head, file.get()) == sizeof head &&
        std::memcmp(head, kHeader, sizeof head) == 0) {
      return true;
    }
  }
  return false;
}

// Sets the journal aside, keeping the run's files, and words the line that tells the user.
std::string setAside(RunJournal& journal, const std::string& product, const std::string& why) {
  const std::string path = journal.path();
  const std::string saved = filesWithData(journal);
  const bool moved = journal.setAside();
  return "The stopped run of " + (product.empty() ? std::string("an installation") : product) +
         " cannot be recovered: its journal " + path + " " + why + ". Nothing was done from it; " +
         (moved ? "it is kept as " + journal.setAsidePath() : std::string("it is kept")) +
         (saved.empty() ? std::string(".")
                        : ", and the saved copies of the files it changed are in " + saved + ".");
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
  TUtils::printfLaidOut("%s\n", line.c_str());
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
  bool refused = false;
  for (const std::string& path : RunJournal::journalPaths()) {
    if (runJournal().active() && samePath(path, runJournal().path())) continue;
    RunJournal journal;
    bool busy = false;
    const bool taken = journal.adopt(path, &busy);
    if (!taken && !journal.refusal().empty()) {
      // Not the installer's own: it is never read or acted on.
      const std::string notice = setAside(
          journal, "", "is not a private file of this account (" + journal.refusal() + ")");
      logDebug("ERROR: %s", notice.c_str());
      tell(ui, notice);
      refused = true;
      continue;
    }
    const bool concerned = concerns(journal, product, logPath);
    if (!taken) {
      // A living relaunch holds its product until its copy has ended (the relaunch that started
      // this run does not concern it).
      if (busy && concerned) living = true;
      continue;
    }
    if (journal.entries().empty() && filesWithData(journal).empty()) {
      // Stopped before its first change.
      journal.removeTemporaries();
      journal.remove();
      continue;
    }
    if (concerned || journal.entries().empty()) {
      stopped.push_back({path, journal.kind(), journal.product(), concerned});
    }
  }
  if (living) {
    logDebug("ERROR: Another run of the installer for \"%s\" is in progress", product);
    return kAnotherRunLiving;
  }

  int result = refused ? -1 : 0;
  for (const Found& found : stopped) {
    RunJournal journal;
    bool busy = false;
    if (!journal.adopt(found.path, &busy)) continue;
    std::string notice;
    const std::string fault = journalFault(journal);
    int done = -1;
    // A relaunch whose copy had started may have had its action log taken away by the copy's
    // uninstallation, as a stopped run's roll-back can take it.
    const bool mayHaveTakenLog =
        found.kind != RunJournal::kRelaunchRun || journal.has(RunJournal::kStarted);
    if (!fault.empty()) {
      notice = setAside(journal, journal.product(), "cannot be trusted: " + fault);
    } else {
      done = finishStoppedRun(journal, ui, &notice);
    }
    if (done != 0) result = -1;
    if (done == 0 && mayHaveTakenLog && logRolledBack) {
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
  if (!registered.empty() && registered.back().size() >= 3) {
    const RunJournal::Entry& noted = registered.back();
    std::string version, uninstallString, digest;
    // The version and uninstall string of an installation over the same version are those of the
    // registration it replaces: the digest of its log, where noted, tells which one is there.
    const bool sameLog =
        noted.size() < 4 || noted[3].empty() ||
        (readUninstallValue(product.c_str(), plat::utf16FromUtf8(kLogDigestValueName).c_str(),
                            &digest, 0) &&
         digest == noted[3]);
    if (readUninstallValue(product.c_str(), u"DisplayVersion", &version, 0) &&
        readUninstallValue(product.c_str(), u"UninstallString", &uninstallString, 0) &&
        version == noted[1] && uninstallString == noted[2] && sameLog) {
      // It had committed: what it made stays.
      journal.removeTemporaries();
      journal.remove();
      *notice = "The installation of " + product + " that was stopped had been completed.";
      return 0;
    }
  }

  // Nothing is rolled back from a journal whose saved files are not the product's.
  const std::string savedFault = savedFilesFault(journal);
  if (!savedFault.empty()) {
    *notice = setAside(journal, product, "cannot be trusted: " + savedFault);
    return -1;
  }

  // The log and the backup file are looked for at both their places: the temporary one and, once
  // named, the final one.
  const std::string tempLog = fieldOf(journal, RunJournal::kLog);
  const std::string tempBackup = fieldOf(journal, RunJournal::kBackup);
  const bool moved = journal.has(RunJournal::kFinal);
  const std::string finalLog = fieldOf(journal, RunJournal::kFinal, 1);
  const std::string finalBackup = fieldOf(journal, RunJournal::kFinal, 2);
  const bool logAtTemp = !tempLog.empty() && plat::exists(tempLog);
  const bool backupAtTemp = !tempBackup.empty() && plat::exists(tempBackup);
  const bool logAtFinal = !finalLog.empty() && plat::exists(finalLog);
  const bool backupAtFinal = !finalBackup.empty() && plat::exists(finalBackup);
  const std::string log = logAtTemp ? tempLog : logAtFinal ? finalLog : "";
  const std::string backup = backupAtTemp ? tempBackup : backupAtFinal ? finalBackup : "";
  const bool lastDeletions =
      journal.has(RunJournal::kRemove) || journal.has(RunJournal::kRemoveDir);
  // Saved copies the journal does not name: a backup file of the run's that holds an entry. Before
  // its copy step a run only saves an installation it is about to remove, which is still
  // registered until then.
  std::string uninstallString;
  const bool unexplained =
      unnamedBackups(journal) &&
      !readUninstallValue(product.c_str(), u"UninstallString", &uninstallString, 0);
  if (!journal.has(RunJournal::kUndone) && !lastDeletions &&
      ((log.empty() && journal.has(RunJournal::kLog)) ||
       (unexplained && (log.empty() || backup.empty())))) {
    // It had begun its copy step and its log is nowhere, or it saved copies that its journal does
    // not name: what it changed is not known, and its files may hold the only saved copies of the
    // user's files.
    *notice = setAside(journal, product, "names no action log that can be found");
    return -1;
  }
  bool undone = true;
  std::vector<std::string> leftWithoutCopy;
  std::vector<std::string> leftOlder;
  if (!journal.has(RunJournal::kUndone)) {
    if (!log.empty()) {
      Wini other(debugLevel_, graphical_, ignoreErrors_);
      other.setDebugLog(debugLog, debugLevel);
      other.borrowedJournal = &journal;
      other.revertReplay = 1;
      other.acceptMissingCopies_ = true;
      // Its log and backup file may have been planted beside a planted journal: only what was
      // made since the journal was takes the run's records to be taken away.
      int64_t began = 0;
      if (plat::getMadeTime(journal.path(), &began)) other.runBegan_ = began;
      // The log and backup file it had moved to their places were its own.
      if (moved && !logAtTemp && logAtFinal) other.removeAtEnd_.push_back(finalLog);
      if (moved && !backupAtTemp && backupAtFinal) other.removeAtEnd_.push_back(finalBackup);
      if (other.loadPayload(log.c_str(), 0, kModeUninstall | kModeBackup) != 0) {
        undone = false;
      } else {
        logDebug("Rolling back the stopped installation from \"%s\"", log.c_str());
        undone = other.uninstall(ui, backup.empty() ? nullptr : backup.c_str()) == 0;
        other.closeActionLog();
        leftWithoutCopy = other.leftWithoutCopy_;
        leftOlder = other.leftOlder_;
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
    // The log replayed, where it still is, finishes the roll-back; without it the journal itself.
    const std::string finishLog = plat::exists(log) ? log : journal.path();
    *notice = "The installation of " + product +
              " that was stopped could not be rolled back completely. To finish, run \"" +
              programPath() + "\" -uninstallFile=\"" + finishLog + "\"" +
              (graphical_ ? "" : " -gui=0");
    journal.release();
    return -1;
  }
  journal.removeTemporaries();
  journal.remove();
  *notice = "The installation of " + product + " that was stopped has been rolled back.";
  for (const std::string& path : leftOlder) {
    *notice += "\nLeft " + path +
               ": it was there before the stopped installation began, which did not make it.";
  }
  for (const std::string& path : leftWithoutCopy) {
    *notice += "\nLeft " + path +
               " as the stopped installation wrote it: its saved copy is gone, nothing can give "
               "it back.";
  }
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

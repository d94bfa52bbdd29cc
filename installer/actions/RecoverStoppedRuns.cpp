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
// of the product may still use it). Once it had started its copy ("STARTED"), the copy may have
// uninstalled the product and taken its action log away: that log is then no longer wanted.
//
// Whatever a run taken over leaves in the folder of runs goes with its journal, and so does a
// new clean-up log it was writing beside the machine-wide one. A journal that names no run (its
// first line is not whole, or its check does not match: it was damaged) is no product's, and so
// every run's: it goes only when its run left nothing (no other entry, no file of the run with
// anything in it: it stopped before its first change); otherwise it is one the roll-back cannot
// make sense of (below).
//
// A stopped installation whose journal lost its "FINAL" entry after the log moved (the journal
// was cut) is rolled back from the log's final place, where its "LOG" entry (the place the script
// gave when the copy step began), the log this run was given or the product's registration names
// it: an action log of the product made since the journal was, which the registration does not
// vouch for (that one is the registered installation's). The entry is noted again before the
// replay.
//
// What a journal says is input: one in a folder of runs that others may use (none of them is
// read), one that is not a private file of the running user, or one whose entries name what the
// run could not have named (JournalCheck.h), is never acted on; one the roll-back cannot make
// sense of (no action log where a copy step had begun, say) leaves every file of the run as it
// is. Either is set aside under a name no run takes over (save in a folder others may use, which
// is left as it is), the user is told in one line which file it is and where the saved copies
// are, and the run fails. A roll-back that has done all it can (the files it leaves have no saved
// copy any more) names them and ends: no stopped run blocks the product for good.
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
#include "tutils/PathText.h"
#include "tutils/ProgramPath.h"
#include "tutils/TerminalPrint.h"
#include "engine/InstallerUI.h"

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

// Whether the log at `candidate` may be the one a stopped installation whose journal lost its
// "FINAL" entry had moved to its place: an action log of the journal's product (JournalCheck.h)
// made since the journal was, and not the log the product's registration vouches for (the
// registered installation's, or that of a run that had committed). Its backup file's place goes to
// *backup.
bool mayBeMovedLog(const RunJournal& journal, const std::string& candidate, std::string* backup) {
  const std::string& product = journal.product();
  int64_t began = 0, made = 0;
  if (candidate.empty() || pathIsWithin(candidate, RunJournal::folder()) ||
      !plat::exists(candidate) || !plat::getMadeTime(journal.path(), &began) ||
      !plat::getMadeTime(candidate, &made) || made < began) {
    return false;
  }
  std::string digest;
  if (readUninstallValue(product.c_str(), plat::utf16FromUtf8(kLogDigestValueName).c_str(), &digest,
                         0) &&
      registeredLogFault(product.c_str(), candidate).empty()) {
    return false;
  }
  return unnamedFinalLogFault(candidate, product, backup).empty();
}

// Whether the journal is of an installation stopped after its log left its temporary place, which
// lost the "FINAL" entry that says where the log went.
bool lostFinal(const RunJournal& journal) {
  const std::vector<RunJournal::Entry> logs = journal.entriesOf(RunJournal::kLog);
  return journal.namesRun() && journal.kind() == RunJournal::kInstallRun &&
         !journal.has(RunJournal::kFinal) && !logs.empty() && logs.back().size() >= 2 &&
         !plat::exists(logs.back()[1]) && !journal.has(RunJournal::kUndone) &&
         !journal.has(RunJournal::kRemove) && !journal.has(RunJournal::kRemoveDir);
}

// True when the journal is of this product's runs or of the action log at logPath: the log it
// wrote or replays (at its temporary place, or where it goes), the earlier installation's log it
// set aside, or the log registered for its product; logPath may also name the journal itself or
// any other file of the run. The relaunch whose folder holds logPath
// started this run: its copies are in use.
bool concerns(const RunJournal& journal, const char* product, const char* logPath) {
  if (journal.kind() == RunJournal::kRelaunchRun && logPath && !journal.id().empty() &&
      pathIsWithin(logPath, plat::tempFolder() + "\\" + kRelaunchFolderPrefix + journal.id())) {
    return false;
  }
  if (product && *product && journal.product() == product) return true;
  if (!logPath || !*logPath) return false;
  if (samePath(journal.path(), logPath)) return true;
  for (const std::string& file : journal.filesOfRun()) {
    if (samePath(file, logPath)) return true;
  }
  std::string backup;
  if (lostFinal(journal) && mayBeMovedLog(journal, logPath, &backup)) return true;
  for (const RunJournal::Entry& entry : journal.entries()) {
    if (entry.size() < 2) continue;
    const std::string& word = entry[0];
    if ((word == RunJournal::kLog || word == RunJournal::kFinal || word == RunJournal::kUninstall ||
         word == RunJournal::kAside || word == RunJournal::kPlaces) &&
        samePath(entry[1], logPath)) {
      return true;
    }
  }
  // A stopped installation over the product may have taken its log away, or not yet replaced it.
  std::string registered;
  return !journal.product().empty() &&
         readUninstallValue(journal.product().c_str(), u"UninstallString", &registered, 0) &&
         commandNamesLog(registered, logPath);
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

// Where the saved copies of the files a run changed are: its files that hold something, and the
// backup file at the place its "FINAL" entry names, once it holds any.
std::string savedCopiesOf(const RunJournal& journal) {
  std::string list = filesWithData(journal);
  const std::string moved = fieldOf(journal, RunJournal::kFinal, 2);
  if (!moved.empty() && plat::fileSize(moved) > BackupFile::kHeaderSize &&
      isBackupFile(moved.c_str())) {
    list += (list.empty() ? "" : ", ") + moved;
  }
  return list;
}

// Sets the journal aside, keeping the run's files, and words the line that tells the user.
std::string setAside(RunJournal& journal, const std::string& product, const std::string& why) {
  const std::string path = journal.path();
  const std::string saved = savedCopiesOf(journal);
  const bool moved = journal.setAside();
  return "The stopped run of " + (product.empty() ? std::string("an installation") : product) +
         " cannot be recovered: the installer could not make sense of its journal " + path + " (" +
         why + "). Nothing was done from it; " +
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
  recoveryLogPath_ = logPath ? logPath : "";
  // What a folder of runs that others may use holds may have been written by anyone: no journal in
  // it is read or acted on, and the user is told what is wrong with the folder.
  std::string folderFault;
  if (!RunJournal::folderIsPrivate(&folderFault)) {
    if (RunJournal::journalPaths().empty()) return 0;
    const std::string notice = "The stopped runs in " + RunJournal::folder() +
                               " cannot be recovered: the folder cannot be trusted (" +
                               folderFault + "). Nothing was done from them; they are kept.";
    logDebug("ERROR: %s", notice.c_str());
    tell(ui, notice);
    return -1;
  }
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
      const std::string notice =
          setAside(journal, "", "it is not a private file of this account: " + journal.refusal());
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
    // A first line that was damaged names no run: whichever run finds the journal, the roll-back
    // cannot make sense of it, unless its run left nothing (it stopped before its first change).
    const bool unnamed = !journal.namesRun();
    if (unnamed && journal.entries().size() <= 1 && filesWithData(journal).empty()) {
      journal.removeTemporaries();
      journal.remove();
      continue;
    }
    if (concerned || unnamed) {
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
    if (!journal.namesRun()) {
      notice = setAside(journal, "", fault + ": it was damaged");
    } else if (!fault.empty()) {
      notice = setAside(journal, journal.product(), fault);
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
  if (!registered.empty() && registered.back().size() == 3) {
    std::string version, uninstallString;
    // The registration an installation of the same version over itself left has the same version
    // and command: only its log's digest tells this run's from it.
    if (readUninstallValue(product.c_str(), u"DisplayVersion", &version, 0) &&
        readUninstallValue(product.c_str(), u"UninstallString", &uninstallString, 0) &&
        version == registered.back()[1] && uninstallString == registered.back()[2] &&
        registrationVouchesFor(product.c_str(),
                               wholeLogDigest(fieldOf(journal, RunJournal::kFinal, 1)))) {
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
    *notice = setAside(journal, product, savedFault);
    return -1;
  }

  // The log and the backup file are looked for at both their places: the temporary one and, once
  // named, the final one.
  const std::string tempLog = fieldOf(journal, RunJournal::kLog);
  const std::string tempBackup = fieldOf(journal, RunJournal::kBackup);
  bool moved = journal.has(RunJournal::kFinal);
  std::string finalLog = fieldOf(journal, RunJournal::kFinal, 1);
  std::string finalBackup = fieldOf(journal, RunJournal::kFinal, 2);
  const bool logAtTemp = !tempLog.empty() && plat::exists(tempLog);
  const bool backupAtTemp = !tempBackup.empty() && plat::exists(tempBackup);
  const bool lastDeletions =
      journal.has(RunJournal::kRemove) || journal.has(RunJournal::kRemoveDir);
  if (lostFinal(journal)) {
    // The journal lost its "FINAL" entry (it was cut or damaged) after the log moved: the log is
    // looked for at its final place. Found, it is noted again, so that a roll-back that stops in
    // turn is taken up from it and its last deletions may name it.
    finalLog = movedLogOf(journal, &finalBackup);
    if (!finalLog.empty()) {
      if (!journal.note({RunJournal::kFinal, finalLog, finalBackup})) {
        *notice = "The installation of " + product +
                  " that was stopped could not be rolled back: its journal " + journal.path() +
                  " cannot be written. Nothing was done from it.";
        journal.release();
        return -1;
      }
      logDebug("The stopped installation's log was found at its place: \"%s\"", finalLog.c_str());
      moved = true;
    }
  }
  const bool logAtFinal = !finalLog.empty() && plat::exists(finalLog);
  const bool backupAtFinal = !finalBackup.empty() && plat::exists(finalBackup);
  const std::string log = logAtTemp ? tempLog : logAtFinal ? finalLog : "";
  const std::string backup = backupAtTemp ? tempBackup : backupAtFinal ? finalBackup : "";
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
    *notice = setAside(journal, product, "it names no action log that can be found");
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
        if (!undone && other.copiesUnread_) {
          // Its backup file may hold the only copy of a file the replay could not give back: it
          // stays with the journal, set aside, and the user is told where it is.
          const std::string path = journal.path();
          const bool kept = journal.setAside();
          *notice = "The installation of " + product +
                    " that was stopped was rolled back but for the files whose saved copies could "
                    "not be read; its journal " +
                    path + " is kept" + (kept ? " as " + journal.setAsidePath() : std::string()) +
                    ", and the saved copies of the files it changed are in " + backup + ".";
          return -1;
        }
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

std::string Wini::movedLogOf(const RunJournal& journal, std::string* backup) {
  std::vector<std::string> places = {fieldOf(journal, RunJournal::kLog, 2), recoveryLogPath_};
  char registered[TUtils::kPathBufferSize] = {};
  if (getAppUninstallLog(journal.product().c_str(), registered, sizeof registered)) {
    places.push_back(registered);
  }
  for (const std::string& candidate : places) {
    if (mayBeMovedLog(journal, candidate, backup)) return candidate;
    if (!candidate.empty()) {
      logDebug("The stopped installation's log is not at \"%s\"", candidate.c_str());
    }
  }
  return std::string();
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

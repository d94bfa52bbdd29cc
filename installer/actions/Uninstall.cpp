// The replay of an action log (Wini::uninstall): the product's own uninstallation, the removal of
// an older installation on a second engine, the revert of a failed installation and the roll-back
// of a stopped one.
//
// In this order: the text-file edits are undone; every other record is undone in log order (files
// the installation created deleted, environment, INI, shortcut and firewall changes undone,
// registry values deleted; folders and registry keys only collected); the backup of replaced files
// is restored; registry keys are removed, last record first; the script's UninstallWildcards files
// are deleted; the created folders are removed, last record first. A failed record never stops the
// replay, and it fails the replay: an environment variable, INI key, shortcut or registry value
// that cannot be undone (the registry refuses it) as much as a file or folder, so that the product
// stays registered to be uninstalled again; one that is gone already has nothing left to undo. The
// files the installation wrote go before the saved files come back, so that a replay on a full
// disk first frees the room the restore needs.
//
// The uninstall copy of the script, which the log's first line names, is deleted after the other
// files: the uninstallation starts from it, and one that was cut short can then run again.
//
// A file logged as "OVER" was installed over a file marked BackupExisting, and is never deleted:
// the restore puts the saved file back (or leaves one the user changed since). When the backup file
// is cut, damaged or missing, a file the restore did not reach is left in place and reported ("Left
// <path>: its saved copy could not be read"), and the uninstallation fails: it is the user's only
// remaining version. A saved file the restore cannot write back fails the uninstallation too, and
// then the backup file stays, with the folders that hold it.
//
// The product's own uninstallation keeps its action log, its backup file, the uninstall copy of the
// script and the created folders that hold them for its very end, once the product is unregistered
// (finishUninstallation): an uninstallation that fails or stops half way can then run again. They
// are noted in the run's journal, so that the run that takes over a stopped uninstallation deletes
// them when the product is no longer registered.
//
// The log kept for the end is the one the product's registration names, which the uninstallation
// replays (ReplayedLogPlace.cpp), never a place made from the log's variables; what a rewrite of
// the log's variables block stopped half way left beside it goes with the replay.
//
// A revert or a roll-back deletes the log it replays and its backup file at its very end, once
// every record was undone (noted in the run's journal first): one that failed keeps them, with the
// folders that hold them, for the command that finishes it.
//
// A revert leaves a file that was there before the installation (an EXISTED record before its
// FILE record): the installation wrote over it, or found it as it would have written it, and an
// earlier installation of the product may own it. An uninstallation deletes it, as its FILE record
// says.
//
// A writer stopped half way may have left its new file beside the file it was replacing (a link,
// an INI file, a file installed or restored over a saved one); those are removed too.
//
// A log cut short (ActionLogEnding: the end record its writer puts last is missing) is replayed as
// far as it goes, and the uninstallation fails: the records that are gone name changes that stay,
// so the product stays registered, and its log and backup file are kept. A revert or roll-back
// replays a log that may end where its run stopped, and is not held to it. A backup file that goes
// with a log of the end record's format must keep the digests of its saved copies; a saved copy
// that does not match its digest is not given back, and fails the uninstallation. A whole log of
// format 3 names the digest of its backup file's table ("BACKUPDIGEST"): a backup file with another
// table (its copies written anew, with digests to match) gives nothing back, and fails it too.
//
// A log whose end record's digest does not match its lines (ActionLogDigest.h) was damaged since
// it was written: a changed byte may make a record name a user's file. Nothing is undone from it;
// the uninstallation fails and the product stays registered with its log and backup file.
//
// A created folder that a link now stands in place of is not the installation's any more: no file
// is deleted through it, and it is removed as a link (CreatedFolders.h). The script's wildcards
// delete only inside the created folders.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "actions/CreatedFolders.h"
#include "actions/DeleteRegistryValue.h"
#include "actions/IdenticalFiles.h"
#include "actions/PathKey.h"
#include "actions/RemoveCreatedDirs.h"
#include "actions/RemoveRegistryKeyLevels.h"
#include "engine/TestHoldPoint.h"
#include "actions/UnifiedKeyPath.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/SystemEnvironment.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "engine/SystemErrorText.h"
#include "plat/DiskSync.h"
#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/FileReplace.h"
#include "plat/FreedTogether.h"
#include "plat/HeldFolder.h"
#include "plat/MadeTime.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kFlushEvery = 32;

struct RegistryKeyRecord {
  std::string root;
  std::string keyPath;
  int levels = 0;
};

int percent(int done, int total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::ceil(static_cast<float>(done) / static_cast<float>(total) * 100.0f));
}

// Moves the log past its variables block ("NUMVARS" TAB count and that many lines); a log without
// one is replayed from its start. Returns the position the passes start from.
long startOfRecords(FILE* log) {
  std::rewind(log);
  std::string line;
  while (readActionLogLine(log, &line)) {
    const std::string head = std::string(actionLogWord(kWordNumVars)) + "\t";
    int count = 0;
    if (line.compare(0, head.size(), head) != 0 ||
        std::sscanf(line.c_str() + head.size(), "%d", &count) != 1) {
      continue;
    }
    for (int i = 0; i < count && readActionLogLine(log, &line); ++i) {
    }
    return std::ftell(log);
  }
  std::rewind(log);
  return 0;
}

// An environment or INI record of an action that changed nothing.
bool isNoneRecord(const std::vector<std::string>& fields) {
  return !fields.empty() && beginsWithWord(fields[0], kWordNone);
}

// The files a replay must not delete, and whether a created folder holds one of them.
class KeptFiles {
 public:
  void add(const std::string& path) {
    if (path.empty()) return;
    const std::string key = pathKey(path);
    if (!keys_.insert(key).second) return;
    paths_.push_back(path);
    // The key and every folder above it (the keys pathIsWithin compares with): a folder noted
    // before has the folders above it noted too, so each is noted once however many files it
    // holds.
    holding_.insert(key);
    for (size_t sep = key.rfind('\\'); sep != std::string::npos && sep > 0;
         sep = key.rfind('\\', sep - 1)) {
      if (!holding_.insert(key.substr(0, sep)).second) break;
    }
  }
  bool holds(const std::string& path) const { return keys_.count(pathKey(path)) != 0; }
  // Splits a DIR record (the folder and its created parents, deepest first) at its first level
  // that holds a kept file: the levels below it can go now (*now), that level and the ones above
  // it only with the kept files (*later). Either may have no levels.
  void split(const CreatedDirRecord& dir, CreatedDirRecord* now, CreatedDirRecord* later) const {
    std::string folder = dir.folder;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    int free = 0;
    for (; free < dir.levels && !folder.empty(); ++free) {
      if (holding_.count(pathKey(folder)) != 0) break;
      const size_t sep = folder.find_last_of("\\/");
      if (sep == std::string::npos) break;
      folder.resize(sep);
    }
    *now = CreatedDirRecord{dir.folder, free};
    *later = CreatedDirRecord{folder + "\\", free < dir.levels ? dir.levels - free : 0};
  }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::unordered_set<std::string> keys_;
  std::vector<std::string> paths_;
  // The keys of the kept files and of every folder that holds one.
  std::unordered_set<std::string> holding_;
};

}  // namespace

bool Wini::madeSinceRunBegan(const std::string& path) const {
  if (runBegan_ == 0) return true;
  int64_t made = 0;
  // What is not there has nothing to take away; without birth times nothing can be told.
  if (!plat::getMadeTime(path, &made)) return true;
  return made >= runBegan_;
}

CreatedDirRecord Wini::levelsMadeSinceRunBegan(const CreatedDirRecord& dir) const {
  if (runBegan_ == 0) return dir;
  std::string folder = dir.folder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  int levels = 0;
  for (; levels < dir.levels && !folder.empty(); ++levels) {
    if (!madeSinceRunBegan(folder)) break;
    const size_t sep = folder.find_last_of("\\/");
    if (sep == std::string::npos) break;
    folder.resize(sep);
  }
  return CreatedDirRecord{dir.folder, levels};
}

bool Wini::undoRegistryValue(const ActionLogRecord& record, InstallerUI* ui) {
  const int rc =
      deleteRegistryValue(record.root.c_str(), record.keyPath.c_str(), record.valueName.c_str());
  // A value or key that is gone is not there to delete.
  if (rc == 0 || rc == static_cast<int>(plat::ERROR_FILE_NOT_FOUND)) return true;
  const std::string value =
      record.root + "\\" + unifiedKeyPath(record.keyPath.c_str()) + "\\" + record.valueName;
  reportFailedChange(ui, "FAILED to delete registry value " + value,
                     "Could not delete the registry value " + value,
                     systemErrorText(static_cast<unsigned>(rc)));
  return false;
}

int Wini::uninstall(InstallerUI* ui, const char* backupPath) {
  PrepareUninstall(ui, backupPath);
  // A revert undoes this run's own installation: it says so, not that a product is uninstalled.
  if (ui) ui->setStatusText(revertReplay ? "Reverting the installation" : "Uninstalling");

  bool failed = false;
  // The files the replay deletes are freed together, not one disk wait each (FreedTogether.h),
  // until the restore, which needs their room at once.
  std::optional<plat::FreedTogether> freed;
  freed.emplace();
  if (!actionLog) {
    logDebug("ERROR: Uninstallation action file is NOT opened!");
    failed = true;
  }

  // A log cut short is no account of the whole installation (see the file comment).
  const ActionLogEnding ending =
      actionLog ? readActionLogEnding(actionLog.get()) : ActionLogEnding();
  const bool logCut = actionLog && !revertReplay && !ending.whole;
  if (actionLog && !revertReplay && ending.damaged) {
    // Its records may name what the installation never made: nothing is undone from it.
    char logPath[TUtils::kPathBufferSize] = {};
    if (getInstallLogFile(logPath, sizeof logPath) != 0) logPath[0] = '\0';
    const std::string text = std::string("FAILED to uninstall: the action log ") + logPath +
                             " is damaged (its records do not match its end record); nothing was "
                             "undone and the product stays installed";
    logFailure(
        "ERROR: Could not uninstall: the action log %s is damaged (its records do not "
        "match its end record)",
        logPath);
    if (ui) {
      ui->addLogLine(text.c_str(), true);
      ui->setStatusText("There were errors during the uninstall.");
    }
    if (reportList) reportList->addLine(text.c_str());
    setControlVariable(kRoleUninstallError, "1");
    return -1;
  }

  // The product's own uninstallation keeps what it runs from for its end (see the file comment).
  // The log it deletes is the log it replays, at the place its registration names: never a place
  // made from the log's variables.
  const bool keepForLast = ownUninstallation != 0;
  const std::string logPlace = keepForLast ? replayedLogPlace() : std::string();
  if (!logPlace.empty()) noteInJournal({RunJournal::kUninstall, logPlace, fileDigestOf(logPlace)});
  KeptFiles kept;
  lastFiles_.clear();
  lastDirs_.clear();
  replayed_ = false;

  std::vector<CreatedDirRecord> dirs;
  CreatedFolders created;
  std::vector<RegistryKeyRecord> keys;
  // The files logged as installed over a saved one, and every file a writer may have been
  // replacing when it was stopped (its new file may lie beside it).
  std::vector<std::string> overFiles;
  std::vector<std::string> replacedTargets;
  bool environmentChanged = false;
  int total = 0;
  int done = 0;
  // The folder of the files being deleted, held open: the files of one folder (the log names them
  // together) are deleted through it, its created levels opened without following a link. A file
  // that is not in its held folder, or whose folder is not there, is missing: one look-up tells.
  enum class HeldDelete { kDeleted, kMissing, kOther };
  plat::HeldFolder held;
  std::string heldRefused;  // a folder that could not be held: its files take the way below
  std::string heldMissing;  // a folder that is not there: its files are missing
  auto notThere = [] {
    const unsigned error = plat::lastError();
    return error == plat::ERROR_FILE_NOT_FOUND || error == plat::ERROR_PATH_NOT_FOUND;
  };
  auto deleteInHeldFolder = [&](const std::string& file) {
    const size_t sep = file.find_last_of("\\/");
    if (sep == std::string::npos || sep + 1 == file.size() || created.isCreated(file)) {
      return HeldDelete::kOther;
    }
    const std::string folder = file.substr(0, sep);
    if (folder == heldMissing) return HeldDelete::kMissing;
    if (!held.isOpen() || held.path() != folder) {
      if (folder == heldRefused) return HeldDelete::kOther;
      if (!held.open(folder, created.levelsToHold(folder))) {
        // A level that is a link is refused as such, never taken for a missing folder.
        if (notThere()) {
          heldMissing = folder;
          return HeldDelete::kMissing;
        }
        heldRefused = folder;
        return HeldDelete::kOther;
      }
    }
    if (held.removeFile(std::string_view(file).substr(sep + 1))) return HeldDelete::kDeleted;
    return notThere() ? HeldDelete::kMissing : HeldDelete::kOther;
  };
  // Deletes a file the log names, with its line for the front end. What cannot be deleted through
  // its held folder (a link on the way, a read-only or busy file) takes the way by its path, which
  // tells why.
  auto deleteLoggedFile = [&](const std::string& file, bool flush) {
    if (ui) ui->pumpEventsNow();
    std::string text;
    std::string link;
    const HeldDelete inHeld = deleteInHeldFolder(file);
    if (inHeld == HeldDelete::kDeleted) {
      text = "Delete " + file;
    } else if (inHeld == HeldDelete::kMissing) {
      text = "Missing " + file;
    } else if (!(link = created.linkOnTheWay(file)).empty()) {
      // The file's folder is gone; what the link points to is not the installation's.
      text = "Missing " + file + " (" + link + " is a link)";
    } else if (TUtils::deleteFile(file.c_str()) == 0) {
      text = "Delete " + file;
    } else {
      const std::string why = lastSystemErrorText();
      if (!plat::exists(file)) {
        text = "Missing " + file;
      } else if (stopBusyExecutable(ui, file.c_str(), kBusyExecutableTimeoutMs)) {
        text = "Delete " + file;
      } else {
        // Told with the system's reason, and kept as a reason of the run.
        reportFailedChange(ui, "FAILED to delete " + file, "Could not delete the file " + file, why,
                           flush);
        failed = true;
        return;
      }
    }
    if (ui) ui->addLogLine(text.c_str(), flush);
  };
  // A roll-back leaves what was there before the stopped run began, and names it.
  auto leaveOlder = [&](const std::string& path) {
    const std::string text =
        "Left " + path + ": it was there before the stopped installation began";
    logDebug("%s", text.c_str());
    if (ui) ui->addLogLine(text.c_str(), false);
    leftOlder_.push_back(path);
  };
  std::string scriptCopy;
  bool scriptCopyLogged = false;
  std::string backupTable;  // the digest of the backup file's table the log names
  // The files and links a revert leaves: they were there before the installation (EXISTED
  // records).
  std::unordered_set<std::string> existedBefore;
  // The users' files the installation replaced that stay, their saved copies carried (by pathKey).
  std::unordered_set<std::string> carried;
  if (FILE* log = actionLog.get()) {
    std::rewind(log);
    if (!readActionLogLine(log, &scriptCopy)) scriptCopy.clear();
    trimRight(scriptCopy);
    const long start = startOfRecords(log);
    std::string line;
    // Text-file edits first: later records may have written into the files they edited. The
    // created folders are known before the first file is deleted.
    for (; readActionLogLine(log, &line); ++total) {
      const ActionLogRecord record = parseActionLogRecord(line);
      if (record.kind == kRecordDir) created.add(CreatedDirRecord{record.path, record.levels});
      if (record.kind == kRecordModifyFile) {
        const std::vector<std::string> fields = tabFields(record.rest);
        if (fields.size() > 1) replacedTargets.push_back(fields[1]);
        std::vector<char> rest(record.rest.begin(), record.rest.end());
        rest.push_back('\0');
        if (!undoFileModification(rest.data(), ui)) failed = true;
      }
      if (ui && total % kFlushEvery == kFlushEvery - 1) ui->addLogLine(nullptr, true);
    }
    std::fseek(log, start, SEEK_SET);
    if (ui) {
      ui->addLogLine(nullptr, true);
      ui->beginStatusLine();
    }

    for (; readActionLogLine(log, &line); ++done) {
      const ActionLogRecord record = parseActionLogRecord(line);
      // An undo that writes (the registry, an INI file, a link, the firewall's store) finds the
      // room of the files deleted before it: on a full disk it may need it.
      if (record.kind == kRecordEnv || record.kind == kRecordIni ||
          record.kind == kRecordShortcut || record.kind == kRecordFirewall ||
          record.kind == kRecordRegKey || record.kind == kRecordRegVal) {
        freed->drain();
      }
      switch (record.kind) {
        case kRecordDir:
          dirs.push_back(CreatedDirRecord{record.path, record.levels});
          ++total;
          break;
        case kRecordExisted:
          if (revertReplay) existedBefore.insert(pathKey(record.path));
          break;
        case kRecordBackupDigest:
          backupTable = record.rest;
          break;
        case kRecordFile: {
          if (record.over) {
            overFiles.push_back(record.path);
            // A file the installation that follows writes again unchanged stays, and the user's
            // saved copy goes on with it (IdenticalFiles.h).
            if (keepIdentical_ && keepIdentical_->keepReplaced(record.path)) {
              carried.insert(pathKey(record.path));
              kept.add(record.path);
            }
            break;
          }
          if (!record.create) break;
          if (existedBefore.count(pathKey(record.path)) != 0) {
            if (ui) ui->addLogLine(("Left " + record.path).c_str(), false);
            break;
          }
          if (!scriptCopy.empty() && pathKey(record.path) == pathKey(scriptCopy)) {
            scriptCopyLogged = true;
            break;
          }
          if (!madeSinceRunBegan(record.path)) {
            leaveOlder(record.path);
            break;
          }
          // A file the installation that follows writes again unchanged stays (with its folders);
          // that installation's line names it.
          if (keepIdentical_ && keepIdentical_->keepMade(record.path)) {
            kept.add(record.path);
            logDebug("Kept for the installation that follows: %s", record.path.c_str());
            break;
          }
          deleteLoggedFile(record.path, done % kFlushEvery == kFlushEvery - 1);
          testHoldPoint("uninstall");
          break;
        }
        case kRecordEnv: {
          // An action that changed nothing ("NONE") has nothing to undo, and an element added to a
          // variable that is gone since has nothing left to erase.
          const std::vector<std::string> fields = tabFields(record.rest);
          if (isNoneRecord(fields)) break;
          if (fields.size() > 1 && beginsWithWord(fields[0], kWordAdd) &&
              systemEnvironmentVariableMissing(fields[1].c_str())) {
            if (ui) ui->addLogLine(("Missing " + fields[1]).c_str(), false);
            break;
          }
          if (!undoEnvironmentAction(record.rest.c_str(), ui)) failed = true;
          environmentChanged = true;
          break;
        }
        case kRecordIni: {
          const std::vector<std::string> fields = tabFields(record.rest);
          if (fields.size() > 1) replacedTargets.push_back(fields[1]);
          if (!isNoneRecord(fields) && !undoIniAction(record.rest.c_str(), ui)) failed = true;
          break;
        }
        case kRecordShortcut: {
          const std::vector<std::string> fields = tabFields(record.rest);
          if (fields.size() > 1) replacedTargets.push_back(fields.back());
          if (fields.size() > 1 && existedBefore.count(pathKey(fields.back())) != 0) {
            if (ui) ui->addLogLine(("Left " + fields.back()).c_str(), false);
            break;
          }
          if (fields.size() > 1 && beginsWithWord(fields[0], kWordCreate) &&
              !madeSinceRunBegan(fields.back())) {
            leaveOlder(fields.back());
            break;
          }
          // A link that is gone is not there to remove.
          if (fields.size() > 1 && beginsWithWord(fields[0], kWordCreate) &&
              !plat::exists(fields.back())) {
            if (ui) ui->addLogLine(("Missing " + fields.back()).c_str(), false);
            break;
          }
          if (!removeShortcut(record.rest.c_str(), ui)) failed = true;
          break;
        }
        case kRecordFirewall:
          if (!undoFirewallLine(record.rest.c_str(), ui)) {
            logDebug("ERROR: Uninstall: Failed to undo a FirwallAction (%s)!", record.rest.c_str());
            failed = true;
          }
          break;
        case kRecordRegKey:
        case kRecordRegVal:
          if (record.tokenCount != kRegistryRecordTokens) {
            logDebug("WARNING: (Dev) Wrong number of tokens in the install.log for %s",
                     actionLogWord(record.kind == kRecordRegKey ? kWordRegKey : kWordRegVal));
          } else if (record.kind == kRecordRegKey) {
            keys.push_back(RegistryKeyRecord{record.root, unifiedKeyPath(record.keyPath.c_str()),
                                             record.levels});
          } else if (!undoRegistryValue(record, ui)) {
            failed = true;
          }
          break;
        default:
          break;
      }
      if (ui) ui->setOverallProgress(percent(done, total));
    }
    if (ui) ui->addLogLine(nullptr, true);
  }

  // The saved files come back once what the installation wrote is gone, and its room is free.
  freed.reset();
  bool restoreWhole = false;
  std::unordered_set<std::string> reached;
  bool restoreFailed = false;
  {
    BackupFile backup;
    // The uninstallation from a whole log gives back only the files the log names as installed
    // over a saved one: an entry for any other path (a damaged or planted backup file) is left in
    // it. (A log cut short lost records of saved files; a stopped run's backup may hold a file
    // saved just before its record was written, unchanged since.)
    std::unordered_set<std::string> savedFiles;
    for (const std::string& path : overFiles) savedFiles.insert(pathKey(path));
    // A whole log that names its backup file's table gives back only the saved copies of that
    // table.
    if (!revertReplay && ending.whole && ending.formatVersion >= kFirstFormatWithBackupDigest) {
      backup.requireTableDigest(backupTable);
    }
    if (!revertReplay && ending.whole) {
      backup.setRestorable(
          [&savedFiles](const std::string& path) { return savedFiles.count(pathKey(path)) != 0; });
    } else if (runBegan_ != 0) {
      // A roll-back gives back only files its log names as replaced that were made since the run
      // began (a replaced file is a new file): any other is the user's as it was.
      backup.setRestorable([this, &savedFiles](const std::string& path) {
        return savedFiles.count(pathKey(path)) != 0 && madeSinceRunBegan(path);
      });
    }
    if (!carried.empty()) {
      backup.setCarried(
          [&carried](const std::string& path) { return carried.count(pathKey(path)) != 0; },
          [this, ui](const std::string& path, const std::vector<unsigned char>& bytes) {
            if (!keepIdentical_->carry(path, bytes)) return false;
            if (ui) ui->addLogLine(("Keep " + path).c_str(), false);
            return true;
          });
    }
    // A backup file that is there but cannot be read, or holds copies the restore did not give
    // back (damaged, or under a name no record gives), may hold the saved copy of a replaced file
    // the restore did not reach.
    copiesUnread_ = plat::exists(backupFilePath.str());
    if (backup.openRead(backupFilePath) == 0) {
      copiesUnread_ = false;
      restoreWhole = backup.restore(nullptr, ui, false, ending.formatLine && !revertReplay) == 0;
      // The backup file of a stopped run ends after its last whole entry: the run saved every file
      // it replaced before it recorded it, so a file its log names that the backup does not hold
      // was never replaced. (Unless a copy it holds could not be given back: that may be the one.)
      if (!restoreWhole && revertReplay && backup.endedAfterWholeEntry() &&
          backup.refusedPaths().empty() && backup.damagedPaths().empty()) {
        restoreWhole = true;
      }
      for (const std::string& path : backup.restoredOrLeftPaths()) reached.insert(pathKey(path));
      // The files put back are on disk before anything relies on them (the unregistration, the
      // deletion of the backup file).
      const auto& restored = backup.restoredOrLeftPaths();
      if (!syncFoldersOf(std::vector<std::string>(restored.begin(), restored.end()))) {
        logDebug("ERROR: The restored files could not be forced to disk");
        restoreFailed = true;
      }
      // A replaced file that could not be put back is lost to the user: the uninstallation failed.
      // (The restore showed their lines.)
      if (reportFailedRestores(backup)) restoreFailed = true;
      // A damaged saved copy stays in the backup file, and its file is left as it is.
      for (const std::string& path : backup.damagedPaths()) {
        const std::string text = "FAILED to restore " + path + ": its saved copy is damaged";
        logDebug("ERROR: %s (%s)", text.c_str(), backupFilePath.c_str());
        logFailure("ERROR: Could not restore the file %s: its saved copy in %s is damaged",
                   path.c_str(), backupFilePath.c_str());
        if (reportList) reportList->addLine(text.c_str());
        reached.insert(pathKey(path));
        restoreFailed = true;
      }
      for (const std::string& path : backup.refusedPaths()) {
        if (runBegan_ != 0) {
          leaveOlder(path);
          reached.insert(pathKey(path));
          continue;
        }
        const std::string text =
            "FAILED to restore " + path + ": the action log names no such file";
        logDebug("ERROR: %s (%s)", text.c_str(), backupFilePath.c_str());
        logFailure("ERROR: Could not restore the file %s: the action log names no such file",
                   path.c_str());
        if (reportList) reportList->addLine(text.c_str());
        restoreFailed = true;
      }
      copiesUnread_ = !backup.damagedPaths().empty() || !backup.refusedPaths().empty();
      if (backup.tableRefused()) {
        const std::string text = "FAILED to restore the saved files of " + backupFilePath.str() +
                                 ": they are not the ones the action log names";
        logFailure(
            "ERROR: Could not restore the saved files of %s: they are not the ones the "
            "action log names",
            backupFilePath.c_str());
        if (ui) ui->addLogLine(text.c_str(), true);
        if (reportList) reportList->addLine(text.c_str());
        restoreFailed = true;
      }
      if (backup.digestsMissing()) {
        logFailure("ERROR: The saved copies of %s cannot be checked: none is restored",
                   backupFilePath.c_str());
        restoreFailed = true;
      }
      backup.close();
    }
  }
  if (logCut) {
    // (Another installation's log lies where its script puts it: kept, never deleted here.)
    std::string logPath = logPlace;
    char place[TUtils::kPathBufferSize] = {};
    if (!keepForLast && getInstallLogFile(place, sizeof place) == 0) logPath = place;
    const std::string text = std::string("FAILED to uninstall completely: the action log ") +
                             logPath + " ends before its last record; the product stays installed";
    logFailure(
        "ERROR: Could not uninstall completely: the action log %s ends before its last "
        "record",
        logPath.c_str());
    if (ui) ui->addLogLine(text.c_str(), true);
    if (reportList) reportList->addLine(text.c_str());
    failed = true;
    // The log and every saved copy stay: the records that are gone name changes still made. The
    // backup file is where the log's second line says, or, when the log lost that line, where the
    // script puts it.
    kept.add(logPath);
    kept.add(backupFilePath.str());
    char backupPlace[TUtils::kPathBufferSize] = {};
    if (getInstallBackupFile(backupPlace, sizeof backupPlace) == 0) kept.add(backupPlace);
    if (!scriptCopy.empty()) kept.add(scriptCopy);
  }
  for (const std::string& path : overFiles) {
    if (restoreWhole || reached.count(pathKey(path)) != 0) continue;
    const std::string text = "Left " + path + ": its saved copy could not be read";
    logDebug("ERROR: %s", text.c_str());
    if (ui) ui->addLogLine(text.c_str(), true);
    // A file the stopped run replaced whose copy may be among those the backup file kept is not
    // given up on; one it never replaced is the user's as it was.
    if (acceptMissingCopies_ && (!copiesUnread_ || !madeSinceRunBegan(path))) {
      // Nothing can ever give it back: the roll-back names it and goes on.
      leftWithoutCopy_.push_back(path);
      continue;
    }
    if (reportList) reportList->addLine(text.c_str());
    restoreFailed = true;
  }
  if (restoreFailed) {
    failed = true;
    // What the backup file still holds must not go with the uninstallation.
    kept.add(backupFilePath.str());
  }
  replacedTargets.insert(replacedTargets.end(), overFiles.begin(), overFiles.end());
  // A rewrite of the log's variables block stopped half way left its new file beside the log.
  if (!logPlace.empty()) replacedTargets.push_back(logPlace);
  replacedTargets.insert(replacedTargets.end(), removeAtEnd_.begin(), removeAtEnd_.end());
  plat::removeReplacementLeftovers(replacedTargets);

  if (keepForLast) {
    kept.add(logPlace);
    kept.add(backupFilePath.str());
    if (scriptCopyLogged) kept.add(scriptCopy);
    lastFiles_ = kept.paths();
  } else if (scriptCopyLogged) {
    deleteLoggedFile(scriptCopy, false);
  }
  // A roll-back removes the stopped run's log and backup file from their final places at its end,
  // with the folders that held them; a revert so the log it replays and its backup file. They go
  // only once every record was undone: a revert that failed keeps them for the command that
  // finishes it, and one stopped before its end is taken up again from them or from the journal.
  std::vector<std::string> atEnd = removeAtEnd_;
  if (revertReplay && !keepForLast && !revertLogPath.empty()) {
    atEnd.push_back(revertLogPath);
    atEnd.push_back(backupFilePath.str());
  }
  for (const std::string& path : atEnd) kept.add(path);
  // The places of the product's log and backup file hold this run's own (above) or an earlier
  // installation's, which this run did not remove and which alone holds what that installation
  // replaced: a revert leaves them to it.
  if (revertReplay && !keepForLast) {
    char place[TUtils::kPathBufferSize] = {};
    if (getInstallLogFile(place, sizeof place) == 0) kept.add(place);
    if (getInstallBackupFile(place, sizeof place) == 0) kept.add(place);
  }

  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    removeRegistryKeyLevels(key->root.c_str(), key->keyPath.c_str(), key->levels);
  }
  deleteUninstallWildcards(
      ui, [&](const std::string& path) { return kept.holds(path); }, created);
  int dirIndex = 0;
  std::vector<CreatedDirRecord> keptDirs;
  for (auto dir = dirs.rbegin(); dir != dirs.rend(); ++dir, ++dirIndex, ++done) {
    // The levels that hold a kept file go with it at the end (or stay with it).
    CreatedDirRecord now, later;
    kept.split(*dir, &now, &later);
    // The levels made before a stopped run began are not the run's.
    const CreatedDirRecord since = levelsMadeSinceRunBegan(now);
    if (since.levels < now.levels) {
      std::string older = now.folder;
      while (!older.empty() && (older.back() == '\\' || older.back() == '/')) older.pop_back();
      for (int level = 0; level < since.levels; ++level) {
        older.resize(older.find_last_of("\\/") == std::string::npos ? 0
                                                                    : older.find_last_of("\\/"));
      }
      leaveOlder(older + "\\");
      now.levels = since.levels;
      later.levels = 0;
    }
    later = levelsMadeSinceRunBegan(later);
    if (later.levels > 0) keptDirs.push_back(later);
    std::vector<std::string> notRemoved;
    if (now.levels > 0 && removeCreatedDirs(now, nullptr, ui, reportList, &created, &notRemoved)) {
      failed = true;
    }
    for (const std::string& failure : notRemoved) logFailure("ERROR: %s", failure.c_str());
    if (ui) {
      ui->setOverallProgress(percent(done, total));
      if (dirIndex % kFlushEvery == kFlushEvery - 1) ui->addLogLine(nullptr, true);
    }
  }

  if (keepForLast) {
    // What the replay removed is on disk before the product is unregistered: a power cut must not
    // bring back a file or an empty folder of a product that is no longer registered. The folders
    // the removals changed are synced, together, and nothing else.
    if (!plat::syncChangedFolders()) {
      logDebug("ERROR: The removals could not be forced to disk; the product stays registered");
      failed = true;
    }
    lastDirs_ = keptDirs;
    noteLastDeletions(!failed);
  } else if (!atEnd.empty() && !failed) {
    // Noted first: a run stopped after the log is gone finishes the deletions from the journal.
    for (const std::string& file : atEnd) {
      noteInJournal({RunJournal::kRemove, file, fileDigestOf(file)});
    }
    for (const CreatedDirRecord& dir : keptDirs) {
      noteInJournal({RunJournal::kRemoveDir, std::to_string(dir.levels), dir.folder});
    }
    if (!deleteLastFiles(atEnd, keptDirs, ui)) failed = true;
  }

  if (ui) {
    ui->setOverallProgress(100);
    ui->endStatusLine();
  }
  if (environmentChanged) {
    if (ui) ui->setStatusText("Updating environment");
    broadcastEnvironmentChange();
  }
  if (ui) {
    if (revertReplay) {
      ui->setStatusText(failed ? "There were errors while reverting the installation."
                               : "The installation was reverted.");
    } else if (keepIdentical_) {
      // An earlier installation removed to make way for the one that follows.
      ui->setStatusText(failed ? "The earlier installation could not be removed completely."
                               : "The earlier installation was removed.");
    } else {
      // The replay's own line: the uninstallation's outcome is told once, at the end of the run
      // (its unregistration follows).
      ui->setStatusText(failed ? "There were errors during the uninstall."
                               : "The recorded changes were undone.");
    }
  }
  if (failed) setControlVariable(kRoleUninstallError, "1");
  return failed ? -1 : 0;
}

// Uninstalling another installation from its own action log on a second engine
// (Wini::uninstallOtherInstallation), so that its script, variables and records stay apart from
// the running installation's.
//
// The log (the one the other product registered, or the one given) is copied to a temporary file
// and replayed from there. When this engine keeps backups and the caller asks for one, the other
// installation's files and folders are saved first; the saved files are listed in
// uninstallBackups (and set-aside backup files in tempCopies) for the revert of a failed new
// installation, together with the other installation's own action log and backup file. A failed
// backup only skips the backup: the uninstallation still runs. A log that the other product's
// registration does not vouch for is not replayed, and nothing of it is touched.
#include <cstring>
#include <string>
#include <vector>

#include "actions/IdenticalFiles.h"
#include "actions/PathKey.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/Wini.h"
#include "engine/InstallerError.h"
#include "plat/DiskSync.h"
#include "plat/FileOps.h"
#include "plat/FileHandle.h"
#include "plat/FileReplace.h"
#include "plat/RegistryText.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"
#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;
constexpr int kNameMax = 511;

}  // namespace

// The action log and the backup file of the installation being removed are named by no record of
// that log, so the backup of its files leaves them out; without them the installation that a revert
// brings back could never be uninstalled again. They are set aside as a backup file among its files
// is, and the revert copies them back.
bool Wini::setAsideLogAndBackup(const char* log, const char* logCopy) {
  bool all = true;
  std::string backupPath;
  {
    plat::FileHandle file(TUtils::fopenUtf8(logCopy, "rb"));
    std::string line;
    if (file && readActionLogLine(file.get(), &line)) readActionLogLine(file.get(), &backupPath);
    trimRight(backupPath);
  }
  for (const std::string& path : {std::string(log), backupPath}) {
    if (path.empty() || !TUtils::fileExists(path.c_str()) || TUtils::isDirectory(path.c_str())) {
      continue;
    }
    char aside[kPathBuffer] = {};
    if (getTempFileName(aside, sizeof aside) != 0) {
      logDebug("ERROR: Obtaining temp filename for copying a backup file! (%s)", path.c_str());
      all = false;
      continue;
    }
    if (copyFile(path.c_str(), aside) && plat::syncFileAt(aside) && plat::syncFolderOf(aside) &&
        noteInJournal({RunJournal::kAside, path, aside})) {
      tempCopies.append(TUtils::StringPair(path.c_str(), aside));
    } else {
      logDebug("ERROR: Could not set aside \"%s\"", path.c_str());
      TUtils::deleteFile(aside);
      all = false;
    }
  }
  return all;
}

void Wini::adoptLeftFolders(const char* logPath) {
  plat::FileHandle file(TUtils::fopenUtf8(logPath, "rb"));
  if (!file) return;
  std::string line;
  while (readActionLogLine(file.get(), &line)) {
    const ActionLogRecord record = parseActionLogRecord(line);
    if (record.kind != kRecordDir) continue;
    // The levels that are still there (deepest first): the deepest may be gone, the ones above a
    // folder that is there are there too.
    const std::vector<std::string> levels =
        createdDirLevels(CreatedDirRecord{record.path, record.levels});
    for (size_t i = 0; i < levels.size(); ++i) {
      if (plat::isLink(levels[i]) || !plat::isDirectory(levels[i])) continue;
      const CreatedDirRecord left{levels[i] + "\\", static_cast<int32_t>(levels.size() - i)};
      logDebug("The earlier installation left the folder %s (%d levels)", left.folder.c_str(),
               left.levels);
      adoptedFolders_.push_back(left);
      break;
    }
  }
}

int Wini::uninstallOtherInstallation(Wini& other, InstallerUI* ui, const char* name,
                                     const char* logPath, bool withBackup) {
  if (!name) return -1;
  other.setDebugLog(debugLog, debugLevel);
  other.guiFlag = guiFlag;
  // Before a copy step the removal makes way for this installation: the user reads that it
  // replaces what was installed.
  const bool makingWay = !(modeFlags & kModeUninstall);
  if (ui && makingWay) {
    ui->setStatusText((withBackup ? std::string("Replacing the earlier version of ") + name
                                  : std::string("Replacing ") + name)
                          .c_str());
  }
  // Its temporary files are this run's, named in this run's journal.
  other.borrowedJournal = &runJournal();
  logDebug("Uninstalling \"%s\"", name);

  char log[kPathBuffer] = {};
  if (logPath) {
    logDebug("WARNING: Running integrated uninstallation with custom install log file: \"%s\"",
             logPath);
    copyCut(log, logPath, sizeof log);
  } else if (!getAppUninstallLog(name, log, sizeof log)) {
    // A registration that lost its UninstallString names no log: this product's own log, at the
    // place the script gives it, is taken when the registration vouches for it by its digest
    // (checked below, as every log is).
    std::string command;
    std::string digest;
    const bool own = getFullName(log, sizeof log) == 0 && std::strcmp(log, name) == 0;
    if (!own || readUninstallValue(name, u"UninstallString", &command, 0) ||
        !readUninstallValue(name, plat::utf16FromUtf8(kLogDigestValueName).c_str(), &digest, 0) ||
        getInstallLogFile(log, sizeof log) != 0 || !log[0] || !plat::exists(log)) {
      throw InstallerError(
          "ERROR: The registration of \"%s\" names no action log to uninstall it from", name);
    }
    logDebug("The registration of \"%s\" names no action log; its log is looked for at %s", name,
             log);
  }

  // Only the log its registration vouches for is replayed (RegisteredLogDigest.h).
  const std::string fault = registeredLogFault(name, log);
  if (!fault.empty()) throw InstallerError("%s", fault.c_str());

  char copy[kPathBuffer] = {};
  if (getTempFileName(copy, sizeof copy) != 0) {
    throw InstallerError("ERROR: Unable to obtain temporary file for uninstall log of %s", name);
  }
  if (!copyFile(log, copy)) {
    TUtils::deleteFile(copy);
    throw InstallerError("ERROR: Unable to copy temporary log file for uninstallation of %s", name);
  }

  try {
    if (other.loadPayload(copy, 0, kModeUninstall) != 0) {
      throw InstallerError("ERROR: Unable to initialize uninstaller object");
    }
    other.setReportList(reportList);
    other.prepareLogUninstall(ui, debugLog);
    applyUninstallOverrides(&other, name);

    if ((modeFlags & kModeBackup) && withBackup) {
      char files[kPathBuffer] = {};
      char folders[kPathBuffer] = {};
      if (getTempFileName(files, sizeof files) != 0) {
        throw InstallerError("ERROR: Unable to obtain temporary file for files backup");
      }
      if (getTempFileName(folders, sizeof folders) != 0) {
        TUtils::deleteFile(files);
        throw InstallerError("ERROR: Unable to obtain temporary file for dirs backup");
      }
      // The saved files reach the disk (their names too), and the journal names them, before
      // anything of the other installation is removed: a run stopped from then on puts them back.
      char fullName[kNameMax + 1] = {};
      if (other.getFullName(fullName, sizeof fullName) != 0) fullName[0] = '\0';
      // The copy of the log is synced too: the recovery checks the saved files against it.
      bool saved = other.backupInstalledFiles(ui, files, folders, copy) &&
                   plat::syncFileAt(files) && plat::syncFileAt(folders) && plat::syncFileAt(copy);
      for (const TUtils::StringPair& aside : other.tempCopies) {
        saved = saved && plat::syncFileAt(aside.second.text()) &&
                noteInJournal({RunJournal::kAside, aside.first.text(), aside.second.text()});
      }
      std::vector<std::string> made = {files, folders, copy};
      for (const TUtils::StringPair& aside : other.tempCopies) made.push_back(aside.second.text());
      saved = saved && syncFoldersOf(made) &&
              noteInJournal({RunJournal::kSaved, fullName, files, folders});
      if (saved) {
        uninstallBackups.append(TUtils::StringTriple(fullName, files, folders));
        for (const TUtils::StringPair& aside : other.tempCopies) tempCopies.append(aside);
        other.tempCopies.clear();
        setAsideLogAndBackup(log, copy);
      } else {
        logDebug("ERROR: Failed to create uninstall backup of files");
        TUtils::deleteFile(files);
        TUtils::deleteFile(folders);
      }
    } else {
      logDebug("Skipping creation of uninstall backup file for \"%s\"", name);
    }

    uninstalledLogs_.insert(pathKey(log));
    // Before a copy step, the files it would write again unchanged stay where they are.
    if (makingWay) {
      if (!keptByRemoval_) keptByRemoval_ = identicalFiles();
      other.keepIdentical_ = keptByRemoval_;
    }
    const int result = other.uninstall(ui, nullptr);
    // What is left of the product's own earlier installation is the new one's to remove.
    if (withBackup) adoptLeftFolders(copy);
    other.closeActionLog();
    TUtils::deleteFile(copy);
    // A rewrite of that log's variables block stopped half way left its new file beside it.
    plat::removeReplacementLeftovers(std::string(log));
    return result;
  } catch (const InstallerError&) {
    other.closeActionLog();
    TUtils::deleteFile(copy);
    throw;
  }
}

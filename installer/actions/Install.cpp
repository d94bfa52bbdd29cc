// The copy step of an installation (Wini::install).
//
// In this order: earlier and legacy installations are removed when the user asked for it; the
// action log and the backup file of replaced files are opened on temporary files; the log gets its
// header (the uninstall copy of the script, the backup file) and the variables block; every file of
// the selected file sets is written (InstallOneFile.cpp); the stages of the table below run; the
// installs clean-up log is updated; both temporary files are closed and moved to the places the
// script names, before the result is shown and reported. A failure anywhere marks the installation
// failed and the step goes on; the result -1 and InstallError = "1" then make the engine offer the
// revert.
//
// Both files reach their final names also when the installation failed, since the revert replays
// them. When one cannot be moved there, it stays where it is, the debug log names it and the
// engine remembers it, so that the revert replays it from there: deleting it would leave an
// installation that can never be undone. A move replaces what lies at the final place in one step.
//
// The run's journal names where the log and backup file will go before the copy step begins
// ("PLACES"), both temporary files when they are made ("LOG", "BACKUP") and the final places again
// before the moves begin ("FINAL"), so that the run that takes over a stopped one finds the
// log and backup file wherever the stop left them. A record that names a change of something that
// was there before (a user's file replaced, a value or key changed) is on disk before the change
// (InstallOneFile.cpp and the stages); every stage's records are synced when it ends.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "actions/InstallLogWriter.h"
#include "actions/PathKey.h"
#include "actions/logs/ActionLogWriter.h"
#include "engine/CopyFileRaw.h"
#include "engine/SystemErrorText.h"
#include "plat/DiskSync.h"
#include "plat/FileReplace.h"
#include "plat/StreamFile.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "tutils/FileSystem.h"
#include "tutils/PConsole.h"
#include "engine/InstallerUI.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

struct Stage {
  int bit;
  const char* status;
  int (Wini::*run)(InstallerUI*);
};

}  // namespace

int Wini::runAdditionalInstall(InstallerUI* ui) {
  runActions(ui, "AdditionalInstall");
  return 0;
}

bool Wini::writeInstallRecord(const std::function<TUtils::ErrorChain(PConsole&)>& write,
                              bool sync) {
  if (!installLog) {
    logDebug("ERROR: A record was to be written outside the copy step");
    return false;
  }
  if (installLog->record(write) && (!sync || installLog->sync())) return true;
  logDebug("ERROR: Could not write to the install log (%s)", installLog->error().c_str());
  return false;
}

int64_t Wini::installRecordMark() const { return installLog ? installLog->mark() : 0; }

bool Wini::takeBackInstallRecords(int64_t mark) {
  if (!installLog) return false;
  if (installLog->cutBack(mark)) return true;
  logDebug("ERROR: Could not take back a record of the install log (%s)",
           installLog->error().c_str());
  return false;
}

bool Wini::moveToFinalPlace(const char* temp, const char* target, const char* what) {
  if (!target || !*target) {
    logDebug("The %s stays in \"%s\"", what, temp);
    logFailure("ERROR: The installation names no place for its %s", what);
    return false;
  }
  if (plat::replaceFile(temp, target)) return true;
  // The reason of the move, not of the copy tried after it (which fails the same way).
  const std::string reason = lastSystemErrorText();
  if (copyFileReplacing(temp, target)) return true;
  // Where it stays is the debug log's: a revert that follows deletes it.
  logDebug("The %s stays in \"%s\"", what, temp);
  logFailure("ERROR: Could not move the %s to \"%s\": %s", what, target, reason.c_str());
  return false;
}

bool Wini::syncFoldersOf(const std::vector<std::string>& paths) {
  std::vector<std::string> folders;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const size_t sep = path.find_last_of("\\/");
    const std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(folder);
    // A folder that is not there holds nothing to keep.
    if (!plat::syncFolderOf(path) && errno != ENOENT) return false;
  }
  return true;
}

bool Wini::noteInJournal(std::initializer_list<std::string> entry) {
  RunJournal& journal = runJournal();
  if (!journal.active() || journal.note(entry)) return true;
  logDebug("ERROR: The run's journal cannot be written (%s)", journal.path().c_str());
  return false;
}

bool Wini::writeAdoptedFolders(InstallLogWriter& log) {
  if (adoptedFolders_.empty()) return true;
  return log.record([&](PConsole& sink) {
    for (const CreatedDirRecord& dir : adoptedFolders_) {
      TUtils::ErrorChain refused = writeDirRecord(sink, dir.levels, dir.folder.c_str());
      if (!refused.isEmpty()) return refused;
    }
    return TUtils::ErrorChain();
  });
}

int Wini::copyStepNotBegun(InstallerUI* ui) {
  // Nothing was installed and no log was written: whatever -ignoreErrors says, there is nothing to
  // register, and the script's revert and failure pages must be reached.
  setControlVariable(kRoleInstallError, "1");
  if (ui) ui->setStatusText("There were errors during the installation.");
  return -1;
}

int Wini::install(InstallerUI* ui) {
  // Until the copy step moves its log to the script's place, what lies there is not this run's: a
  // revert replays nothing from it.
  logPlaceMayBeTheRuns = 0;
  // Another product's log, backup file or script copy is never taken over (nor, by a revert,
  // deleted): refused before the first change.
  {
    const std::string taken = placesOfAnotherProduct();
    if (!taken.empty()) {
      logFailure("%s", taken.c_str());
      return copyStepNotBegun(ui);
    }
  }
  if (!legacyAppsDone) uninstallLegacyApps(ui);

  // Before the copy step's first change, the journal names where its log and backup file will go:
  // the uninstallation of that log (a product that never got registered) finds the stopped run
  // whose log it was to be, and rolls it back.
  {
    char logPlace[kPathBuffer] = {};
    char backupPlace[kPathBuffer] = {};
    if (getInstallLogFile(logPlace, sizeof logPlace) != 0) logPlace[0] = '\0';
    if (getInstallBackupFile(backupPlace, sizeof backupPlace) != 0) backupPlace[0] = '\0';
    if (!noteInJournal({RunJournal::kPlaces, logPlace, backupPlace})) return copyStepNotBegun(ui);
  }

  char logTemp[kPathBuffer] = {};
  if (getTempFileName(logTemp, sizeof logTemp) != 0) {
    logFailure("ERROR: Obtaining temp filename for install temp log!");
    return copyStepNotBegun(ui);
  }
  InstallLogWriter log(actionLogSink);
  if (log.open(logTemp) != 0) {
    logFailure("ERROR: Could not open the install temp log (%s)!", logTemp);
    TUtils::deleteFile(logTemp);
    return copyStepNotBegun(ui);
  }
  char backupTemp[kPathBuffer] = {};
  if (getTempFileName(backupTemp, sizeof backupTemp) != 0) {
    logFailure("ERROR: Obtaining temp filename for install temp backup!");
    log.close();
    TUtils::deleteFile(logTemp);
    return copyStepNotBegun(ui);
  }
  // A temporary file's name is on disk before the journal names it (one sync of the folder that
  // holds both): a journal that names a file which is not there is one whose files were taken
  // away, never one that a power cut cut short. So are the names of the journal (made on disk when
  // it began), the temporary log and backup file before the first change they serve: a power cut
  // must not leave a replaced file without them.
  // The place the log goes to is named with it: a journal that loses its later entries still says
  // where to look for the log once it has moved.
  char logPlace[kPathBuffer] = {};
  if (getInstallLogFile(logPlace, sizeof logPlace) != 0) logPlace[0] = '\0';
  if (!syncFoldersOf({logTemp, backupTemp}) ||
      !noteInJournal({RunJournal::kLog, logTemp, logPlace}) ||
      !noteInJournal({RunJournal::kBackup, backupTemp})) {
    logFailure("ERROR: Could not force the install temp log and backup to disk!");
    log.close();
    TUtils::deleteFile(logTemp);
    TUtils::deleteFile(backupTemp);
    return copyStepNotBegun(ui);
  }
  BackupFile backup;
  backup.openWrite(backupTemp);
  copiedFiles_.clear();

  bool failed = false;
  char scriptCopy[kPathBuffer] = {};
  char backupPath[kPathBuffer] = {};
  if (getUninstallXmlFile(scriptCopy, sizeof scriptCopy) != 0) scriptCopy[0] = '\0';
  uninstallScriptKey_ = scriptCopy[0] ? pathKey(scriptCopy) : std::string();
  if (getInstallBackupFile(backupPath, sizeof backupPath) != 0) backupPath[0] = '\0';
  const bool headerWritten = log.record([&](PConsole& sink) {
    sink.logLineUncut("%s", scriptCopy);
    sink.logLineUncut("%s", backupPath);
    writeLogFormatRecord(sink);
    writeVariablesToLog(&sink);
    return TUtils::ErrorChain();
  });
  // The folders the earlier installation's removal left come first: they are removed last. The
  // header and they reach the disk with the first records, before the first change.
  if (!headerWritten || !writeAdoptedFolders(log)) {
    logFailure("ERROR: Could not write the install log header (%s)", log.error().c_str());
    failed = true;
  }

  if (ui) ui->beginStatusLine();
  copyStepFolder_.clear();
  const int count = files.count();
  for (int i = 0; i < count; ++i) installFileRecord(ui, i, count, log, backup, &failed);
  makePendingFiles(ui, log, backup, &failed);
  if (ui) ui->addLogLine(nullptr, true);
  if (!log.sync()) failed = true;

  static const Stage kStages[] = {
      {kStageEnvironment, "Updating environment variables", &Wini::installEnvironmentActions},
      {kStageIniFiles, "Updating .ini files", &Wini::installIniActions},
      {kStageFileModifications, "Modifying files", &Wini::installFileModifications},
      {kStageShortcuts, "Creating shortcuts", &Wini::installShortcuts},
      {kStageFirewall, "Updating Firewall", &Wini::installFirewallRules},
      {kStageAdditionalInstall, "Running additional installations", &Wini::runAdditionalInstall},
  };
  int errorMask = 0;
  installLog = &log;
  installBackup = &backup;
  for (const Stage& stage : kStages) {
    if (ui) ui->setStatusText(stage.status);
    if ((this->*stage.run)(ui) != 0) errorMask |= stage.bit;
    // A stage's records reach the disk when it ends.
    if (!log.sync()) errorMask |= stage.bit;
  }
  installLog = nullptr;
  installBackup = nullptr;

  updateCleanupLog();

  // The backup file is whole on disk before the log's end record says the log is: a whole log
  // always comes with a whole backup file, whose table of digests the log names. Everything the
  // copy step made reaches the disk with it (one wait for all): the files it wrote and the names it
  // changed (the folders the files go to above all), the run's own only: a power cut after a move
  // must not leave the log or backup file in a folder whose own name was lost.
  const bool backupClosed = backup.close() == 0;
  std::vector<std::string> toSync = std::move(copiedFiles_);
  std::vector<std::string>().swap(copiedFiles_);
  toSync.push_back(backupTemp);
  const bool copiedSynced = plat::syncFilesAndChangedFolders(toSync);
  std::vector<std::string>().swap(toSync);
  bool backupWhole = backupClosed && copiedSynced;
  if (backupWhole && !log.record([&backup](PConsole& sink) {
        return writeBackupDigestRecord(sink, backup.tableDigest());
      })) {
    backupWhole = false;
  }
  if (!backupWhole) {
    logFailure("ERROR: Could not complete the install backup file (%s)", backupTemp);
    failed = true;
  }
  // The log must hold every change made: one that lost records fails the installation, and only a
  // log that holds them all gets its end record.
  if (!backupWhole || !log.finish()) failed = true;
  if (!log.close()) {
    logFailure("ERROR: Writing the install log failed (%s): %s", logTemp, log.error().c_str());
    failed = true;
  }
  if (!copiedSynced) {
    logFailure("ERROR: Could not force the installation to disk");
    failed = true;
  }
  failed = failed || errorMask != 0;

  char logPath[kPathBuffer] = {};
  if (getInstallLogFile(logPath, sizeof logPath) != 0) logPath[0] = '\0';
  installLogLeftAt.clear();
  installBackupLeftAt.clear();
  runLogAt.clear();
  runBackupAt.clear();
  // An earlier installation of the product that this run did not remove is carried forward: the
  // files that take the places are the merged ones, and the run's own stay in the temporary folder
  // for a revert until the run commits.
  std::string carriedLog, carriedBackup;
  const int carried =
      carryEarlierInstallation(logTemp, backupTemp, logPath, &carriedLog, &carriedBackup);
  const char* logSource = carried > 0 ? carriedLog.c_str() : logTemp;
  const char* backupSource = carried > 0 ? carriedBackup.c_str() : backupTemp;
  if (carried > 0) {
    runLogAt = logTemp;
    runBackupAt = backupTemp;
  }
  // Before the moves, the journal names where the files go: a stop between the two moves leaves
  // each one in one of its two places.
  const bool finalNoted = carried >= 0 && noteInJournal({RunJournal::kFinal, logPath, backupPath});
  if (!finalNoted) {
    // The earlier installation's log stays in its place; this run's stay where the journal knows
    // them.
    installLogLeftAt = logTemp;
    installBackupLeftAt = backupTemp;
    failed = true;
  } else {
    // From here on the place may hold this run's log.
    logPlaceMayBeTheRuns = 1;
    if (moveToFinalPlace(logSource, logPath, "install log")) {
      TUtils::deleteFile(logSource);
    } else {
      installLogLeftAt = logTemp;
      failed = true;
    }
  }
  if (!finalNoted) {
    // Both stay where the journal knows them.
  } else if (!backupPath[0]) {
    logDebug("WARNING: The installation names no backup file; replaced files cannot come back");
    TUtils::deleteFile(backupSource);
  } else if (moveToFinalPlace(backupSource, backupPath, "install backup file")) {
    TUtils::deleteFile(backupSource);
  } else {
    installBackupLeftAt = backupTemp;
    failed = true;
  }

  // A run cancelled meanwhile (the session ending, a confirmed cancel) is reverted when the step
  // returns, whatever the step achieved: its line says so, never that the installation succeeded.
  const char* const cancelledLine =
      isAborted() ? "The installation was cancelled; its changes are being reverted." : nullptr;
  if (cancelledLine) logDebug("%s", cancelledLine);
  if (ui) {
    ui->setOverallProgress(100);
    ui->endStatusLine();
    ui->addLogLine(nullptr, true);
    // The step's own line: the installation's outcome is told once, at the end of the run (the
    // registration that follows may still fail and revert it).
    ui->setStatusText(cancelledLine ? cancelledLine
                      : failed      ? "There were errors during the installation."
                                    : "The files were installed.");
  }

  if (failed && (!ui || !ui->ignoreErrors())) {
    logDebug("WARNING: An error ocurred during installation");
    for (const Stage& stage : kStages) {
      if (errorMask & stage.bit) logDebug("ERROR: Encountered an error during %s", stage.status);
    }
    setControlVariable(kRoleInstallError, "1");
    errorFlag = 1;
    if (reportList) {
      for (const Stage& stage : kStages) {
        if (errorMask & stage.bit) {
          reportList->addLine((std::string("Error during: ") + stage.status).c_str(), false);
        }
      }
      // The step's page showed each failure of a file as it happened: the list adds what it did
      // not show.
      reportList->showUnshownInUi(ui, "Encountered errors during installation:");
    }
  }
  return failed ? -1 : 0;
}

// The replay of an action log (Wini::uninstall): the product's own uninstallation, the removal of
// an older installation on a second engine, and the revert of a failed installation.
//
// In this order: the backup of replaced files is restored; the text-file edits are undone; every
// other record is undone in log order (files deleted, environment, INI, shortcut and firewall
// changes undone, registry values deleted; folders and registry keys only collected); registry keys
// are removed, last record first; the script's UninstallWildcards files are deleted; the created
// folders are removed, last record first. A failed record never stops the replay.
//
// The uninstall copy of the script, which the log's first line names, is deleted after the other
// files: the uninstallation starts from it, and one that was cut short can then run again.
//
// A saved file the restore cannot write back fails the uninstallation.
//
// A file logged as "OVER" was installed over a file marked BackupExisting: when the restore reached
// its end, the saved file is back (or the user changed it, or it was never replaced) and the file
// stays; when the restore stopped early, it is deleted unless the restore had put it back or left
// it on purpose before stopping.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "actions/RemoveCreatedDirs.h"
#include "actions/RemoveRegistryKeyLevels.h"
#include "actions/TestHoldPoint.h"
#include "actions/DeleteRegistryValue.h"
#include "actions/UnifiedKeyPath.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "tutils/FileSystem.h"
#include "ui/InstallerUI.h"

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

}  // namespace

int Wini::uninstall(InstallerUI* ui, const char* backupPath) {
  PrepareUninstall(ui, backupPath);

  bool failed = false;
  bool restored = false;
  std::unordered_set<std::string> putBack;
  {
    BackupFile backup;
    if (backup.openRead(backupFilePath) == 0) {
      restored = backup.restore(nullptr, ui) == 0;
      putBack = backup.restoredOrLeftPaths();
      // A replaced file that could not be put back is lost to the user: the uninstallation failed.
      for (const std::string& path : backup.failedPaths()) {
        if (reportList) reportList->addLine(("FAILED to restore " + path).c_str());
        failed = true;
      }
      backup.close();
    }
  }
  if (ui) ui->setStatusText("Uninstalling");

  if (!actionLog) {
    logDebug("ERROR: Uninstallation action file is NOT opened!");
    failed = true;
  }

  std::vector<CreatedDirRecord> dirs;
  std::vector<RegistryKeyRecord> keys;
  bool environmentChanged = false;
  int total = 0;
  int done = 0;
  // Deletes a file the log names, with its line for the front end.
  auto deleteLoggedFile = [&](const std::string& file, bool flush) {
    if (ui) ui->pumpEventsNow();
    std::string text;
    if (TUtils::deleteFile(file.c_str()) == 0) {
      text = "Delete " + file;
    } else if (!plat::exists(file)) {
      text = "Missing " + file;
    } else if (stopBusyExecutable(ui, file.c_str(), kBusyExecutableTimeoutMs)) {
      text = "Delete " + file;
    } else {
      text = "FAILED to delete " + file;
      if (reportList) reportList->addLine(text.c_str());
      failed = true;
    }
    if (ui) ui->addLogLine(text.c_str(), flush);
  };
  // The uninstall copy of the script (line 1 of the log) is what an uninstallation starts from: it
  // goes after every other file, so that an uninstallation cut short can be run again.
  std::string scriptCopy;
  bool scriptCopyLogged = false;
  if (actionLog) {
    std::rewind(actionLog);
    if (!readActionLogLine(actionLog, &scriptCopy)) scriptCopy.clear();
    while (!scriptCopy.empty() && (scriptCopy.back() == ' ' || scriptCopy.back() == '\t')) {
      scriptCopy.pop_back();
    }
    const long start = startOfRecords(actionLog);
    std::string line;
    // Text-file edits first: later records may have written into the files they edited.
    for (; readActionLogLine(actionLog, &line); ++total) {
      const ActionLogRecord record = parseActionLogRecord(line);
      if (record.kind == kRecordModifyFile) {
        std::vector<char> fields(record.rest.begin(), record.rest.end());
        fields.push_back('\0');
        if (!undoFileModification(fields.data(), ui)) failed = true;
      }
      if (ui && total % kFlushEvery == kFlushEvery - 1) ui->addLogLine(nullptr, true);
    }
    std::fseek(actionLog, start, SEEK_SET);
    if (ui) {
      ui->addLogLine(nullptr, true);
      ui->beginStatusLine();
    }

    for (; readActionLogLine(actionLog, &line); ++done) {
      const ActionLogRecord record = parseActionLogRecord(line);
      switch (record.kind) {
        case kRecordDir:
          dirs.push_back(CreatedDirRecord{record.path, record.levels});
          ++total;
          break;
        case kRecordFile: {
          if (!record.create && !record.over) break;
          if (record.over && (restored || putBack.count(record.path) != 0)) break;
          if (!scriptCopy.empty() && record.path == scriptCopy) {
            scriptCopyLogged = true;
            break;
          }
          deleteLoggedFile(record.path, done % kFlushEvery == kFlushEvery - 1);
          testHoldPoint("uninstall");
          break;
        }
        case kRecordEnv:
          undoEnvironmentAction(record.rest.c_str(), ui);
          environmentChanged = true;
          break;
        case kRecordIni:
          undoIniAction(record.rest.c_str(), ui);
          break;
        case kRecordShortcut:
          removeShortcut(record.rest.c_str(), ui);
          break;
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
          } else {
            deleteRegistryValue(record.root.c_str(), record.keyPath.c_str(),
                                record.valueName.c_str());
          }
          break;
        default:
          break;
      }
      if (ui) ui->setOverallProgress(percent(done, total));
    }
    if (scriptCopyLogged) deleteLoggedFile(scriptCopy, false);
    if (ui) ui->addLogLine(nullptr, true);
  }

  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    removeRegistryKeyLevels(key->root.c_str(), key->keyPath.c_str(), key->levels);
  }
  deleteUninstallWildcards(ui);
  int dirIndex = 0;
  for (auto dir = dirs.rbegin(); dir != dirs.rend(); ++dir, ++dirIndex, ++done) {
    if (removeCreatedDirs(*dir, nullptr, ui, reportList)) failed = true;
    if (ui) {
      ui->setOverallProgress(percent(done, total));
      if (dirIndex % kFlushEvery == kFlushEvery - 1) ui->addLogLine(nullptr, true);
    }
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
    ui->setStatusText(failed ? "There were errors during the uninstall."
                             : "The uninstall was successful.");
  }
  if (failed) setControlVariable(kRoleUninstallError, "1");
  return failed ? -1 : 0;
}

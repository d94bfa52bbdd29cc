// An installation over an earlier installation of the product that the run did not remove first
// (Wini::carryEarlierInstallation): the log and backup file that take the earlier ones' places
// carry the earlier installation's records and saved files forward (ActionLogMerge.h), so that the
// uninstallation gives the machine back as it was before the first of them.
//
// The run's own log and backup file stay in the temporary folder until the run commits: a revert
// of this run, or the roll-back of a stopped one, replays them alone and then copies the earlier
// log and backup file back from the copies set aside here (journal entries "ASIDE").
#include <string>
#include <utility>
#include <vector>

#include "actions/PathKey.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogMerge.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/logs/BackupFileMerge.h"
#include "actions/wini/Wini.h"
#include "engine/SystemErrorText.h"
#include "plat/FileHandle.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;

// Writes the lines, and the end record when `whole`.
bool writeLines(const std::string& path, const std::vector<std::string>& head,
                const std::vector<std::string>& records, bool whole) {
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "wb"));
  if (!file) return false;
  std::string text;
  for (const std::vector<std::string>* lines : {&head, &records}) {
    for (const std::string& line : *lines) text.append(line).append("\r\n");
  }
  if (whole) {
    // The digest of both parts' lines, read where they lie.
    ActionLogDigest digest;
    for (const std::vector<std::string>* lines : {&head, &records}) {
      for (const std::string& line : *lines) digest.addLine(line);
    }
    text.append(actionLogWord(kWordLogEnd)).append("\t").append(digest.hex()).append("\r\n");
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  return file.close() && written;
}

// The digest of the backup file's table that the last BACKUPDIGEST record names ("" when none
// does).
std::string lastBackupDigestRecord(const std::vector<std::string>& records) {
  for (auto line = records.rbegin(); line != records.rend(); ++line) {
    const ActionLogRecord record = parseActionLogRecord(*line);
    if (record.kind == kRecordBackupDigest) return record.rest;
  }
  return std::string();
}

}  // namespace

int Wini::carryEarlierInstallation(const char* logTemp, const char* backupTemp, const char* logPath,
                                   std::string* mergedLog, std::string* mergedBackup) {
  mergedLog->clear();
  mergedBackup->clear();
  carryFault_.clear();
  if (!logPath || !*logPath || !TUtils::fileExists(logPath) || TUtils::isDirectory(logPath) ||
      uninstalledLogs_.count(pathKey(logPath)) != 0) {
    return 0;
  }
  // A log at the product's place that no registration names is no installation of the product:
  // it is not carried forward, and the new log takes its place.
  char product[kPathBuffer] = {};
  if (getFullName(product, sizeof product) == 0 && !isAppInstalled(product, 0)) {
    logDebug(
        "WARNING: The log %s is not carried forward: no installed product is registered with "
        "it",
        logPath);
    return 0;
  }
  // The merged log is whole only when both logs are: one made from a log cut short is cut short
  // too. The earlier backup file's saved copies are checked when its log says they can be.
  ActionLogEnding earlierEnding, ending;
  {
    plat::FileHandle earlierLog(TUtils::fopenUtf8(logPath, "rb"));
    plat::FileHandle newLog(TUtils::fopenUtf8(logTemp, "rb"));
    if (earlierLog) earlierEnding = readActionLogEnding(earlierLog.get());
    if (newLog) ending = readActionLogEnding(newLog.get());
  }
  // A damaged earlier log is no account of what the earlier installation did: carried forward, its
  // records would be vouched for by the new log's end record.
  if (earlierEnding.damaged) {
    carryFault_ = "its records do not match its end record";
    logDebug(
        "ERROR: The action log %s is damaged; the earlier installation cannot be carried "
        "forward",
        logPath);
    return -1;
  }
  // Nor is a log that the product's registration does not vouch for (RegisteredLogDigest.h).
  if (product[0] && !registeredLogFault(product, logPath).empty()) {
    carryFault_ = std::string("the registration of ") + product + " does not vouch for it";
    return -1;
  }
  std::vector<std::string> earlierHead, earlierRecords, head, records;
  if (!readActionLogParts(logPath, &earlierHead, &earlierRecords) ||
      !readActionLogParts(logTemp, &head, &records)) {
    logDebug("ERROR: Could not read the install logs to carry the earlier installation forward");
    carryFault_ = "it cannot be read";
    return -1;
  }
  // Its second line names its backup file.
  std::string earlierBackup = earlierHead.size() > 1                             ? earlierHead[1]
                              : earlierHead.empty() && earlierRecords.size() > 1 ? earlierRecords[1]
                                                                                 : std::string();
  trimRight(earlierBackup);
  logDebug("Carrying the earlier installation's records forward (%s)", logPath);

  // The earlier log and backup file come back if this run is reverted or rolled back.
  if (!setAsideLogAndBackup(logPath, logPath)) {
    carryFault_ = "it and its backup file cannot be set aside for a revert";
    return -1;
  }

  // The earlier backup file's saved copies are those its log vouches for (its table's digest).
  const std::string earlierTable = lastBackupDigestRecord(earlierRecords);
  ActionLogMergeResult merged =
      mergeActionLogRecords(std::move(earlierRecords), std::move(records));
  char logOut[kPathBuffer] = {};
  char backupOut[kPathBuffer] = {};
  std::string mergedTable;
  // The merged log names the merged backup file's table, before its end record.
  const auto withTable = [&]() {
    if (mergedTable.empty()) return false;
    merged.records.push_back(std::string(actionLogWord(kWordBackupDigest)) + "\t" + mergedTable);
    return true;
  };
  if (getTempFileName(logOut, sizeof logOut) != 0 ||
      getTempFileName(backupOut, sizeof backupOut) != 0 ||
      !mergeBackupFiles(earlierBackup, backupTemp, backupOut, merged.earlierFiles,
                        merged.newerFiles, earlierEnding.formatLine, earlierTable, &mergedTable) ||
      !plat::syncFileAt(backupOut) || !withTable() ||
      !writeLines(logOut, head, merged.records, earlierEnding.whole && ending.whole) ||
      !plat::syncFileAt(logOut)) {
    carryFault_ =
        "the log and backup file that carry it forward cannot be written: " + lastSystemErrorText();
    logDebug(
        "ERROR: Could not write the install log and backup file that carry the earlier "
        "installation forward");
    if (logOut[0]) TUtils::deleteFile(logOut);
    if (backupOut[0]) TUtils::deleteFile(backupOut);
    return -1;
  }
  *mergedLog = logOut;
  *mergedBackup = backupOut;
  return 1;
}

// Saving an installation's files before it is uninstalled in favour of a new one
// (Installer::backupInstalledFiles), so that a failed new installation can bring it back: every
// file and shortcut its action log names goes into a new backup file, and the folder of every DIR
// record into a folders list, one a line, for the revert to create again.
//
// A backup file among the installed files (the old installation's own, say) is not saved into
// another backup file; it is copied aside to a temporary file and listed in tempCopies, whose
// copies the revert puts back. A file named in the log that no longer exists is reported and
// passed over; any other failure stops the backup.
#include <cmath>
#include <cstdio>
#include <string>

#include "actions/logs/ActionLogReader.h"
#include "actions/logs/BackupFile.h"
#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ReportList.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathText.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kFlushEvery = 32;

int percent(int done, int total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::ceil(static_cast<float>(done) / static_cast<float>(total) * 100.0f));
}

}  // namespace

bool Installer::backupInstalledFiles(InstallerUI* ui, const char* fileBackup,
                                     const char* foldersList, const char* logPath) {
  plat::FileHandle log(TUtils::fopenUtf8(logPath, "rb"));  // read as the uninstallation reads it
  if (!log) return false;
  BackupFile backup;
  backup.openWrite(fileBackup);
  if (ui) ui->setStatusText("Creating backup of old files, in case the installation fails");

  // First pass: the number of files, and the folders list.
  int fileCount = 0;
  bool listed = false;
  {
    plat::FileHandle folders(TUtils::fopenUtf8(foldersList, "wt"));
    std::string line;
    while (readActionLogLine(log.get(), &line)) {
      const ActionLogRecord record = parseActionLogRecord(line);
      if (record.kind == kRecordFile) ++fileCount;
      if (record.kind == kRecordDir && folders) {
        std::fprintf(folders.get(), "%s\n", record.path.c_str());
      }
    }
    listed = folders && !std::ferror(folders.get());
    listed = folders.close() && listed;
  }
  std::rewind(log.get());

  if (ui) ui->beginStatusLine();
  // The revert makes the folders again from the list: without it the backup is not whole.
  bool failed = !listed;
  if (failed) logDebug("ERROR: Could not write the backup dirs file (%s)!", foldersList);
  int entry = 0;
  std::string line;
  while (!failed && readActionLogLine(log.get(), &line)) {
    const ActionLogRecord record = parseActionLogRecord(line);
    std::string path;
    if (record.kind == kRecordFile) {
      path = record.path;
    } else if (record.kind == kRecordShortcut) {
      // "CREATE" TAB link path.
      const size_t tab = record.rest.find('\t');
      path = tab == std::string::npos ? std::string() : record.rest.substr(tab + 1);
    } else {
      continue;
    }
    if (path.empty()) continue;

    std::string text;
    bool report = false;
    if (!TUtils::fileExists(path.c_str()) || TUtils::isDirectory(path.c_str())) {
      text = formatString("FAILED to back up %s: File does not exist", path.c_str());
      report = true;
    } else {
      // The file is read once: the backup takes it, unless it is a backup file itself, which is
      // copied aside instead.
      bool backupFile = false;
      const TUtils::ErrorChain error =
          backup.addFile(path.c_str(), static_cast<int>(path.size()) + 1, 0, false, &backupFile);
      if (backupFile) {
        char copy[TUtils::kPathBufferSize] = {};
        if (getTempFileName(copy, sizeof copy) != 0) {
          logDebug("ERROR: Obtaining temp filename for copying a backup file! (%s)", path.c_str());
          text = formatString("FAILED to back up %s: no temporary file", path.c_str());
          report = failed = true;
        } else if (!copyFile(path.c_str(), copy)) {
          TUtils::deleteFile(copy);
          text = formatString("FAILED to back up %s: it cannot be copied", path.c_str());
          report = failed = true;
        } else {
          tempCopies.append(TUtils::StringPair(path.c_str(), copy));
          text = "Back up " + path;
        }
      } else if (error.isEmpty()) {
        text = "Back up " + path;
      } else {
        text = formatString("FAILED to back up %s: %s", path.c_str(), error.toString().text());
        report = failed = true;
      }
    }
    if (report && reportList) reportList->addLine(text.c_str());
    if (ui) {
      ui->addLogLine(text.c_str(), entry % kFlushEvery == kFlushEvery - 1);
      ui->setOverallProgress(percent(entry + 1, fileCount));
      ui->pumpEvents();
    }
    ++entry;
    if (failed) {
      const char* stop = "Error in backup: stopping proccess";
      if (reportList) reportList->addLine(stop);
      if (ui) ui->addLogLine(stop, true);
    }
  }
  if (ui) ui->addLogLine(nullptr, true);
  if (backup.close() != 0) failed = true;
  return !failed;
}

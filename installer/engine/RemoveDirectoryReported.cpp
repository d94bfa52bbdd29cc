/*
 * Tries to remove a folder, then tells the log sink, the front end and the report list how it
 * went; a folder that does not exist counts as ok.
 */
#include "engine/RemoveDirectoryReported.h"

#include <string>

#include "engine/FixedText.h"
#include "engine/ReportList.h"
#include "tutils/FileSystem.h"
#include "tutils/PConsole.h"
#include "tutils/TreeRemoval.h"
#include "engine/InstallerUI.h"

bool removeDirectoryReported(const char* folder, PConsole* log, InstallerUI* ui,
                             ReportList* reports) {
  if (!folder) return false;
  bool failed = false;
  if (TUtils::isDirectory(folder)) {
    // Nothing removed is a failure only while the folder still stands, so one that vanished in
    // between is reported as ok.
    failed = removeEmptyDirectoryChain(folder) == 0 && TUtils::isDirectory(folder);
  }
  if (log) log->logLine("Dir: %s (%s)", folder, failed ? "failed" : "ok");
  if (ui) {
    ui->pumpEventsNow();
    PathText line;
    line = std::string(failed ? "FAILED to remove " : "Remove ") + folder;
    if (failed && reports) reports->addLine(line);
    ui->addLogLine(line, false);
  }
  return failed;
}

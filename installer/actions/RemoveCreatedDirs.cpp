#include "actions/RemoveCreatedDirs.h"

#include <vector>

#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "tutils/FileSystem.h"
#include "tutils/PConsole.h"
#include "ui/InstallerUI.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A drive ("C:") or a network root ("\\server\share" and above): never a created folder.
bool isRoot(const std::string& path) {
  if (path.size() == 2 && path[1] == ':') return true;
  if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return path.size() < 2;
  int separators = 0;
  for (size_t i = 2; i < path.size(); ++i) separators += isSeparator(path[i]) ? 1 : 0;
  return separators < 2;
}

bool isEmptyFolder(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  return plat::listDirectory(folder, "*", entries) && entries.empty();
}

// Removes one folder when it exists and is empty: true when that failed.
bool removeOne(const std::string& folder, PConsole* sink, InstallerUI* ui, ReportList* report) {
  if (!TUtils::fileExists(folder.c_str())) return false;
  const char* outcome = "ok";
  std::string text;
  bool failed = false;
  if (TUtils::removeDirectory(folder.c_str()) == 0 || !TUtils::fileExists(folder.c_str())) {
    text = "Remove " + folder;
  } else if (TUtils::isDirectory(folder.c_str()) && !isEmptyFolder(folder)) {
    outcome = "left";
    text = "Left " + folder;
  } else {
    outcome = "failed";
    text = "FAILED to remove " + folder;
    failed = true;
  }
  if (sink) sink->logLineUncut("Dir: %s (%s)", folder.c_str(), outcome);
  if (ui) {
    ui->pumpEventsNow();
    ui->addLogLine(text.c_str(), false);
  }
  if (failed && report) report->addLine(text.c_str());
  return failed;
}

}  // namespace

bool removeCreatedDirs(const CreatedDirRecord& record, PConsole* sink, InstallerUI* ui,
                       ReportList* report) {
  if (record.folder.empty() || record.levels < 1) return false;
  bool failed = false;
  const std::string& folder = record.folder;
  if (!isSeparator(folder.back())) failed |= removeOne(folder, sink, ui, report);
  int levels = record.levels;
  for (size_t i = folder.size(); i-- > 0 && levels > 0;) {
    if (!isSeparator(folder[i])) continue;
    --levels;
    const std::string cut = folder.substr(0, i);
    if (isRoot(cut)) break;
    failed |= removeOne(cut, sink, ui, report);
  }
  return failed;
}

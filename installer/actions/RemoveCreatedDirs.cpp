/*
 * Turns a record into a list of folder paths, deepest first, and tries to remove them one at a
 * time. The order matters twice: a parent can become empty only after its child is gone, and a
 * link higher up must still stand while the folders below it are checked. A failure is remembered
 * but does not stop the work on the remaining levels.
 */
#include "actions/RemoveCreatedDirs.h"

#include <vector>

#include "actions/CreatedFolders.h"
#include "engine/ReportList.h"
#include "plat/FileOps.h"
#include "tutils/FileSystem.h"
#include "tutils/PConsole.h"
#include "engine/InstallerUI.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A drive ("C:") or a network root ("\\server\share" and above): never a created folder.
bool isRoot(const std::string& path) {
  if (path.size() == 2 && path[1] == ':') return true;
  // Text shorter than two characters counts as a root, which also ends the walk in
  // createdDirLevels when a cut leaves nothing.
  if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return path.size() < 2;
  int separators = 0;
  for (size_t i = 2; i < path.size(); ++i) separators += isSeparator(path[i]) ? 1 : 0;
  // "\\server\share" has one separator after the leading pair and is a root; "\\server\share\App"
  // has two and is not.
  return separators < 2;
}

// The folder that holds a path ("" for one without a separator).
std::string parentFolder(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

bool isEmptyFolder(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  // A listing that fails counts as not empty.
  return plat::listDirectory(folder, "*", entries) && entries.empty();
}

// Removes one folder when it exists and is empty: true when that failed.
bool removeOne(const std::string& folder, PConsole* sink, InstallerUI* ui, ReportList* report) {
  const bool link = plat::isLink(folder);
  // A folder that is already gone is no failure and writes no line.
  if (!link && !TUtils::fileExists(folder.c_str())) return false;
  const char* outcome = "ok";
  std::string text;
  bool failed = false;
  // A link goes as a link: what it points to is not the installation's.
  const bool removed =
      link ? plat::removeFile(folder)
           : TUtils::removeDirectory(folder.c_str()) == 0 || !TUtils::fileExists(folder.c_str());
  if (removed) {
    text = "Remove " + folder;
  } else if (!link && TUtils::isDirectory(folder.c_str()) && !isEmptyFolder(folder)) {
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

// For "C:\A\B\" with two levels, the cuts give "C:\A\B" and then "C:\A"; a third level would reach
// "C:" and stop there.
std::vector<std::string> createdDirLevels(const CreatedDirRecord& record) {
  std::vector<std::string> levels;
  if (record.folder.empty() || record.levels < 1) return levels;
  const std::string& folder = record.folder;
  if (!isSeparator(folder.back())) levels.push_back(folder);
  int left = record.levels;
  for (size_t i = folder.size(); i-- > 0 && left > 0;) {
    if (!isSeparator(folder[i])) continue;
    --left;
    const std::string cut = folder.substr(0, i);
    if (isRoot(cut)) break;
    levels.push_back(cut);
  }
  return levels;
}

bool removeCreatedDirs(const CreatedDirRecord& record, PConsole* sink, InstallerUI* ui,
                       ReportList* report, const CreatedFolders* created) {
  const std::vector<std::string> levels = createdDirLevels(record);
  bool failed = false;
  for (size_t i = 0; i < levels.size(); ++i) {
    bool throughLink = created && !created->linkOnTheWay(parentFolder(levels[i])).empty();
    for (size_t j = i + 1; j < levels.size() && !throughLink; ++j) {
      // Later entries are the folders above levels[i], so a link among them means this path leads
      // into the link's target.
      throughLink = plat::isLink(levels[j]);
    }
    if (!throughLink) failed |= removeOne(levels[i], sink, ui, report);
  }
  return failed;
}

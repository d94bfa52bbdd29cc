// The script's UninstallWildcards: files left in the installation's folders that no record names
// (logs, caches, the action log and backup file themselves), deleted by pattern at the end of the
// replay. The folders come from variables the user typed, so each one passes the guard against
// deletes on roots, system and profile folders first.
//
// Only files inside the folders the installation created are deleted (and only those folders are
// removed when emptied): a folder the user chose to install into may hold files of their own that
// were there before. Nothing is deleted through a link that now stands where a created folder was.
//
// Each file deleted is named ("Delete " and its path), and each emptied folder removed ("Remove "
// and its path), as the replay names its own deletions; a pattern that matched nothing, or only
// files the replay keeps for its end, says nothing.
#include <string>

#include "actions/CreatedFolders.h"
#include "actions/RecursiveDeleteGuard.h"
#include "actions/wini/Wini.h"
#include "tutils/PList.h"
#include "tutils/TreeRemoval.h"
#include "engine/InstallerUI.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;
constexpr int kFlushEvery = 32;

}  // namespace

void Wini::deleteUninstallWildcards(InstallerUI* ui,
                                    const std::function<bool(const std::string&)>& keep,
                                    const CreatedFolders& created) {
  const int list = script.findNext("UninstallWildcards", -1);
  if (list < 0) return;
  PList<int> children(16);
  script.getChildren(list, children);
  for (int i = 0; i < children.count(); ++i) {
    const int child = children.at(i);
    const char* pattern = script.elementAt(child).text;
    if (!pattern || !*pattern || !evaluateCondition(script.getAttribute(child, "Condition"))) {
      continue;
    }
    char folder[kPathBuffer] = {};
    const char* dest = script.getAttribute(child, "Dest");
    if (dest && expandVariables(dest, folder, sizeof folder, true) > kPathBuffer) folder[0] = '\0';
    const bool flush = i % kFlushEvery == kFlushEvery - 1;
    std::string why;
    if (!recursiveDeleteAllowed(folder, &why)) {
      logDebug("ERROR: Refusing to delete \"%s\" in \"%s\" (from \"%s\"): %s", pattern, folder,
               dest ? dest : "", why.c_str());
      if (ui)
        ui->addLogLine(("Refused to delete: " + std::string(folder) + "/" + pattern).c_str(),
                       flush);
      continue;
    }
    const bool deleteDirs = evaluateCondition(script.getAttribute(child, "DeleteDirs")) != 0;
    deleteFilesRecursive(
        folder, pattern, deleteDirs,
        [&](const std::string& path) {
          const bool inside = created.holds(path) || created.isCreated(path);
          return keep(path) || !inside || !created.linkOnTheWay(path).empty();
        },
        [&](const std::string& path, bool isFolder) {
          if (ui) ui->addLogLine(((isFolder ? "Remove " : "Delete ") + path).c_str(), flush);
        });
  }
  if (ui) ui->addLogLine(nullptr, true);
}

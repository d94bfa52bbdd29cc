// The saved copies a stopped run set aside still holds (KeptRuns.h), given back on the user's word
// (Wini::giveBackKeptRun, the command -uninstallFile=<the kept journal>), and told to every run of
// its product before its first change (Wini::keptRunsNotice).
//
// A saved copy is written back where its place still holds what the stopped run wrote there (the
// checksum its entry keeps of the content the run installed) or nothing; a place that holds other
// bytes (the user changed the file since, or an installation over it wrote its own) is left as it
// is, and its copy stays. Nothing is deleted: the kept journal and every file of the run stay, so
// that the command can be run again, and a copy given back is told apart by its place holding its
// bytes. The journal is only read: a kept journal in the installer's own folder of runs, a private
// file of this account, as any journal the recovery reads.
#include <string>
#include <unordered_set>
#include <vector>

#include "actions/KeptRuns.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/LivingRuns.h"
#include "engine/RunJournal.h"

std::string Wini::keptRunsNotice(const char* product) {
  if (!product || !*product) return std::string();
  // The program named is found while the product is registered: an uninstallation names at its end
  // the one it named before its first change.
  if (runAgainProgram_.empty()) runAgainProgram_ = programToRunAgain(product);
  const std::string notice = ::keptRunsNotice(product, runAgainProgram_);
  if (!notice.empty()) logDebug("%s", notice.c_str());
  return notice;
}

int Wini::giveBackKeptRun(const std::string& journal, std::string* report) {
  report->clear();
  const std::string fault = keptJournalFault(journal);
  if (!fault.empty()) {
    *report = "ERROR: The saved copies of " + journal + " cannot be given back: " + fault;
    logDebug("%s", report->c_str());
    return -1;
  }
  const KeptRun run = keptRunAt(journal);
  // A living run of the product may be writing the very files.
  if (!run.product.empty() && livingRunOf(run.product, std::string(), std::string())) {
    *report = anotherRunReason(run.product);
    return -1;
  }
  std::vector<std::string> lines;
  std::vector<std::string> given;
  bool whole = run.unreadable.empty();
  for (const std::string& backup : run.backups) {
    std::unordered_set<std::string> before;
    for (const auto& [path, from] : run.notGivenBack) {
      if (from == backup) before.insert(path);
    }
    {
      BackupFile file;
      if (file.openRead(backup.c_str()) == 0) {
        file.restore(nullptr, nullptr);
        for (const std::string& path : file.restoredOrLeftPaths()) given.push_back(path);
      }
    }
    BackupFile after;
    if (after.openRead(backup.c_str()) != 0) {
      whole = false;
      lines.push_back("FAILED to read the saved copies in " + backup + "; it stays");
      continue;
    }
    std::unordered_set<std::string> left;
    for (const std::string& path : after.copiesNotGivenBack()) {
      left.insert(path);
      whole = false;
      lines.push_back("Left " + path + ": it does not hold what the stopped run wrote (or its " +
                      "saved copy is damaged); its saved copy stays in " + backup);
    }
    for (const std::string& path : before) {
      if (left.count(path) == 0) lines.push_back("Gave back " + path);
    }
  }
  for (const std::string& backup : run.unreadable) {
    lines.push_back("FAILED to read the saved copies in " + backup + "; it stays");
  }
  // What was written back is on disk before the user is told it is back.
  if (!syncFoldersOf(given)) {
    whole = false;
    lines.push_back("FAILED to force the files given back to disk");
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (whole) {
    text += "The saved copies the stopped run kept as " + journal +
            " holds are all in their places; its files stay until you remove them.";
  } else {
    text += "ERROR: Not every saved copy the stopped run kept as " + journal +
            " holds could be given back; what is left stays in its files.";
  }
  *report = text;
  logDebug("%s", text.c_str());
  return whole ? 0 : -1;
}

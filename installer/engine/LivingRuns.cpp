/*
 * Finds a concurrent run by trying to adopt each journal: one that is busy and names the same
 * product counts as living. The id taken from a relaunch copy's folder name lets a started run
 * ignore the relaunch it came from, which would otherwise block it.
 */
#include "engine/LivingRuns.h"

#include <cstring>

#include "engine/RelaunchCopies.h"
#include "engine/RunJournal.h"
#include "tutils/AsciiChars.h"

bool livingRunOf(const std::string& product, const std::string& ownJournalPath,
                 const std::string& parentRelaunchId) {
  if (product.empty()) return false;
  for (const std::string& path : RunJournal::journalPaths()) {
    if (!ownJournalPath.empty() && TUtils::equalsIgnoreCase(path.c_str(), ownJournalPath.c_str())) {
      continue;
    }
    RunJournal journal;
    bool busy = false;
    // A journal nobody holds is taken for the look and let go at once: its run stopped.
    if (journal.adopt(path, &busy) || !busy || journal.product() != product) continue;
    if (journal.kind() == RunJournal::kRelaunchRun && !parentRelaunchId.empty() &&
        journal.id() == parentRelaunchId) {
      continue;
    }
    return true;
  }
  return false;
}

std::string anotherRunReason(const std::string& product) {
  return "ERROR: Another run of the installer for " + product +
         " is in progress; try again once it has ended";
}

std::string relaunchIdOf(const std::string& logPath) {
  if (!isRelaunchLogCopy(logPath)) return std::string();
  const size_t file = logPath.find_last_of("\\/");
  // Starting at file - 1 steps over the separator before the file name, so the folder name lies
  // between both positions and the id is what follows its prefix.
  const size_t folder = logPath.find_last_of("\\/", file - 1);
  const size_t from = folder + 1 + std::strlen(kRelaunchFolderPrefix);
  return from <= file ? logPath.substr(from, file - from) : std::string();
}

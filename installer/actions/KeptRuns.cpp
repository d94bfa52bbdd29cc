/*
 * Reads the journals that recovery set aside and words what the user can still get back from them.
 * keptRunsNotice builds its text from keptRunsHoldingCopies, which passes each set-aside journal
 * through keptJournalFault before keptRunAt reads it. keptRunAt does not make that check itself,
 * so a caller with a path from elsewhere must make it first.
 */
#include "actions/KeptRuns.h"

#include <cstdint>

#include "actions/JournalCheck.h"
#include "actions/PathKey.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/ReadUninstallString.h"
#include "engine/RelaunchCopies.h"
#include "engine/RunJournal.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/Process.h"
#include "plat/SharedFile.h"
#include "tutils/ProgramPath.h"

namespace {

// A journal names a few files: one larger than this is not one the installer wrote.
constexpr int64_t kMaxJournalBytes = 1 << 20;

// The last entry with that word, or null.
const RunJournal::Entry* lastEntry(const std::vector<RunJournal::Entry>& entries,
                                   const char* word) {
  // Points into `entries`, so the result is good only while that vector lives unchanged.
  const RunJournal::Entry* found = nullptr;
  for (const RunJournal::Entry& entry : entries) {
    if (!entry.empty() && entry[0] == word) found = &entry;
  }
  return found;
}

}  // namespace

std::string keptJournalFault(const std::string& journal) {
  if (!isSetAsideJournal(journal)) {
    return "it is not a journal of a stopped run kept in " + RunJournal::folder();
  }
  std::string why;
  if (!RunJournal::folderIsPrivate(&why)) return "the folder cannot be trusted (" + why + ")";
  // Asked before the open, which could follow the link to a file elsewhere.
  if (plat::isLink(journal)) return "it is a symbolic link";
  plat::FileHandle file(plat::openFile(journal, "rb"));
  if (!file) return "it cannot be read";
  if (!plat::isPrivateFile(file.get(), journal.c_str(), &why)) {
    return "it is not a private file of this account: " + why;
  }
  return std::string();
}

KeptRun keptRunAt(const std::string& journal) {
  KeptRun run;
  run.journal = journal;
  const std::vector<RunJournal::Entry> entries = RunJournal::entriesAt(journal, kMaxJournalBytes);
  // The product is taken only from a whole first line: four fields, the last matching the check of
  // the kind and product. Otherwise it stays empty, though the backup file is still looked for.
  if (!entries.empty() && entries[0].size() == 4 && entries[0][0] == RunJournal::kRun &&
      entries[0][3] == runLineCheck(entries[0][1], entries[0][2])) {
    run.product = entries[0][2];
  }
  // The copy step's backup file: where the run left it, or where its move put it.
  std::string backup;
  const RunJournal::Entry* temp = lastEntry(entries, RunJournal::kBackup);
  const RunJournal::Entry* final = lastEntry(entries, RunJournal::kFinal);
  // The temporary file comes first: while it exists the move was not made, and a file at the final
  // place is not taken for the run's. A "FINAL" entry needs five fields (the word, two places, two
  // digests), so one without digests is passed over.
  if (temp && temp->size() == 2 && plat::exists((*temp)[1])) {
    backup = (*temp)[1];
  } else if (final && final->size() == 5 && !(*final)[2].empty() && plat::exists((*final)[2]) &&
             finalPlaceFault(entries, journal, 2).empty()) {
    backup = (*final)[2];
  }
  if (backup.empty() || plat::fileSize(backup) == 0) return run;
  BackupFile file;
  // A damaged backup file is listed rather than dropped, so that holdsCopies stays true and the
  // user still hears of it.
  if (file.openRead(backup.c_str()) != 0) {
    run.unreadable.push_back(backup);
    return run;
  }
  run.backups.push_back(backup);
  for (const std::string& path : file.copiesNotGivenBack()) {
    run.notGivenBack.emplace_back(path, backup);
  }
  return run;
}

std::vector<KeptRun> keptRunsHoldingCopies(const std::string& product) {
  std::vector<KeptRun> runs;
  // An empty name would match the runs whose first line is damaged, as their product is empty too.
  if (product.empty()) return runs;
  for (const std::string& journal : RunJournal::setAsidePaths()) {
    // One that others may have written is never acted on, nor told as the product's.
    if (!keptJournalFault(journal).empty()) continue;
    KeptRun run = keptRunAt(journal);
    if (run.product == product && run.holdsCopies()) runs.push_back(std::move(run));
  }
  return runs;
}

std::string programToRunAgain(const std::string& product) {
  const std::string program = programPath();
  const size_t sep = program.find_last_of("\\/");
  if (sep == std::string::npos ||
      !isRelaunchLogCopy(program.substr(0, sep + 1) + kRelaunchLogName)) {
    return program;
  }
  std::string command;
  if (!readUninstallValue(product.c_str(), u"UninstallString", &command, 0)) return program;
  const std::vector<std::string> words = plat::splitCommandLine(command);
  // The first word of the registered command is its program; a command that yields none falls back
  // to this program.
  return words.empty() || words[0].empty() ? program : words[0];
}

std::string keptRunsNotice(const std::string& product, const std::string& program) {
  std::string notice;
  for (const KeptRun& run : keptRunsHoldingCopies(product)) {
    // Never empty once both loops are done, since keptRunsHoldingCopies returns only runs with an
    // entry in one of the two lists.
    std::string files;
    for (const auto& [path, backup] : run.notGivenBack) {
      files += (files.empty() ? "" : ", ") + path + " (its saved copy is in " + backup + ")";
    }
    for (const std::string& backup : run.unreadable) {
      files += (files.empty() ? "" : ", ") + std::string("the files whose saved copies are in ") +
               backup + ", which cannot be read";
    }
    // A backup file the run had moved to the product's place is replaced by the next installation
    // that moves its own there.
    bool atProductsPlace = false;
    for (const std::string& backup : run.backups) {
      // A backup file outside the folder of runs was found through the "FINAL" entry, so it is the
      // one a new installation would replace; the notice then adds the warning.
      atProductsPlace = atProductsPlace || !pathIsWithin(backup, RunJournal::folder());
    }
    notice += (notice.empty() ? "" : "\n") + std::string("A stopped run of ") + product +
              " that could not be recovered (its journal is kept as " + run.journal +
              ") replaced files whose saved copies it still holds: " + files +
              ". To give them back, run \"" + program + "\" -uninstallFile=\"" + run.journal +
              "\"" +
              (atProductsPlace ? " before you install " + product +
                                     " again: an installation replaces that backup file"
                               : std::string());
  }
  return notice;
}

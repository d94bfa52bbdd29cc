#include "actions/SetAsideRunOf.h"

#include <cstdint>
#include <vector>

#include "actions/PathKey.h"
#include "engine/RunJournal.h"
#include "plat/FileOps.h"

namespace {

// A journal names a few files: one larger than this is not one the installer wrote.
constexpr int64_t kMaxJournalBytes = 1 << 20;

}  // namespace

SetAsideRun setAsideRunOf(const std::string& path) {
  SetAsideRun run;
  if (path.empty()) return run;
  const std::string key = pathKey(path);
  for (const std::string& journal : RunJournal::setAsidePaths()) {
    const std::vector<RunJournal::Entry> entries = RunJournal::entriesAt(journal, kMaxJournalBytes);
    // The run's own files: "tninstall-run-XXXXXX-<n>.tmp" beside its journal.
    const std::string ownPrefix = pathKey(journal.substr(0, journal.rfind('.')) + "-");
    bool named = key.compare(0, ownPrefix.size(), ownPrefix) == 0;
    std::string finalLog, tempLog;
    // The first line names the run, not a file.
    for (size_t i = 1; i < entries.size(); ++i) {
      const RunJournal::Entry& entry = entries[i];
      for (size_t f = 1; f < entry.size() && !named; ++f) {
        named = !entry[f].empty() && pathKey(entry[f]) == key;
      }
      // The entries that name the run's action log: its final and its temporary place.
      if (entry.size() > 1 && entry[0] == RunJournal::kFinal) finalLog = entry[1];
      if (entry.size() > 1 && entry[0] == RunJournal::kLog) tempLog = entry[1];
    }
    if (!named) continue;
    run.journal = journal;
    if (!finalLog.empty() && plat::exists(finalLog)) {
      run.log = finalLog;
    } else if (!tempLog.empty() && plat::exists(tempLog)) {
      run.log = tempLog;
    }
    return run;
  }
  return run;
}

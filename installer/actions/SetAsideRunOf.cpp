#include "actions/SetAsideRunOf.h"

#include <cstdint>
#include <vector>

#include "actions/PathKey.h"
#include "engine/RunJournal.h"
#include "plat/FileOps.h"
#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/WholeFile.h"

namespace {

// A journal names a few files: one larger than this is not one the installer wrote.
constexpr int64_t kMaxJournalBytes = 1 << 20;
const char kSetAsideSuffix[] = ".kept";

// The first field after the word of a journal line ("" when none).
std::string firstField(const std::string& line) {
  const size_t from = line.find('\t');
  if (from == std::string::npos) return std::string();
  const size_t end = line.find('\t', from + 1);
  return line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
}

// Whether a line of a journal ("WORD" TAB field TAB ...) has a field naming the file.
bool lineNames(const std::string& line, const std::string& key) {
  size_t from = line.find('\t');
  while (from != std::string::npos) {
    const size_t end = line.find('\t', from + 1);
    const std::string field =
        line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
    if (!field.empty() && pathKey(field) == key) return true;
    from = end;
  }
  return false;
}

}  // namespace

SetAsideRun setAsideRunOf(const std::string& path) {
  SetAsideRun run;
  if (path.empty()) return run;
  const std::string key = pathKey(path);
  const std::string finalWord = std::string(RunJournal::kFinal) + "\t";
  const std::string logWord = std::string(RunJournal::kLog) + "\t";
  for (const std::string& journal : RunJournal::setAsidePaths()) {
    const int64_t size = plat::fileSize(journal);
    PArray<TUtils::CharString> lines(100);
    if (size <= 0 || size > kMaxJournalBytes || readTextLines(journal.c_str(), lines) < 0) {
      lines = PArray<TUtils::CharString>(100);
    }
    // The run's own files: "tninstall-run-XXXXXX-<n>.tmp" beside its journal.
    const std::string stem = journal.substr(0, journal.size() - (sizeof kSetAsideSuffix - 1));
    const std::string ownPrefix = pathKey(stem + "-");
    bool named = key.compare(0, ownPrefix.size(), ownPrefix) == 0;
    std::string finalLog, tempLog;
    // The first line names the run, not a file.
    for (int i = 1; i < lines.count(); ++i) {
      if (lines.at(i).isNull()) continue;
      const std::string line = lines.at(i).text();
      if (lineNames(line, key)) named = true;
      const std::string log = firstField(line);
      // The entries that name the run's action log: its final and its temporary place.
      if (line.compare(0, finalWord.size(), finalWord) == 0) finalLog = log;
      if (line.compare(0, logWord.size(), logWord) == 0) tempLog = log;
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

#include "actions/logs/ActionLogMerge.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "actions/PathKey.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"

namespace {

std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A registry key as the registry compares it.
std::string registryKey(const ActionLogRecord& record) {
  std::string path = record.keyPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return upperAscii(record.root) + "\t" + upperAscii(path);
}

// The start of the key of a FILE record, before the file's pathKey.
constexpr std::string_view kFileKeyPrefix = "FILE\t";

// How a record merges: dropped, kept whatever the earlier log says, or kept unless the earlier log
// names the same thing (its key), in which case the earlier record stands (with the larger level
// count of the two, for folders and registry keys).
enum class Rule { kDrop, kKeepAll, kEarlierWins, kLargestLevels };

struct Keyed {
  Rule rule = Rule::kDrop;
  // What the record is about ("" for none). An earlier record of any rule with a key claims it.
  std::string key;
};

Keyed keyOf(const ActionLogRecord& record) {
  switch (record.kind) {
    case kRecordFile:
      if (!record.create && !record.over) return {};
      return {Rule::kEarlierWins, std::string(kFileKeyPrefix) + pathKey(record.path)};
    case kRecordDir:
      if (record.levels <= 0) return {};
      return {Rule::kLargestLevels, "DIR\t" + pathKey(record.path)};
    case kRecordEnv: {
      const std::vector<std::string> fields = tabFields(record.rest);
      if (fields.size() < 2) return {};
      // An addition undoes itself alone; an earlier one still claims the variable.
      if (beginsWithWord(fields[0], kWordAdd))
        return {Rule::kKeepAll, "ENV\t" + upperAscii(fields[1])};
      if (beginsWithWord(fields[0], kWordCreate) || beginsWithWord(fields[0], kWordReplace)) {
        return {Rule::kEarlierWins, "ENV\t" + upperAscii(fields[1])};
      }
      return {};
    }
    case kRecordIni: {
      const std::vector<std::string> fields = tabFields(record.rest);
      if (fields.size() < 4) return {};
      if (!beginsWithWord(fields[0], kWordCreate) && !beginsWithWord(fields[0], kWordReplace))
        return {};
      return {Rule::kEarlierWins, "INI\t" + pathKey(fields[1]) + "\t" + upperAscii(fields[2]) +
                                      "\t" + upperAscii(fields[3])};
    }
    case kRecordShortcut: {
      // A link is a file: a link one installation made and the other replaced (FILE OVER, with
      // its saved copy) are one thing.
      const std::vector<std::string> fields = tabFields(record.rest);
      return {Rule::kEarlierWins, std::string(kFileKeyPrefix) + pathKey(fields.back())};
    }
    case kRecordModifyFile:
      return {Rule::kKeepAll, ""};
    case kRecordFirewall:
      return {Rule::kEarlierWins, "FIREWALL\t" + record.rest};
    case kRecordRegKey:
      if (record.tokenCount != kRegistryRecordTokens || record.levels <= 0) return {};
      return {Rule::kLargestLevels, "REGKEY\t" + registryKey(record)};
    case kRecordRegVal:
      if (record.tokenCount != kRegistryRecordTokens) return {};
      return {Rule::kEarlierWins,
              "REGVAL\t" + registryKey(record) + "\t" + upperAscii(record.valueName)};
    default:
      return {};
  }
}

// The line of a DIR or REGKEY record with another level count.
std::string withLevels(const ActionLogRecord& record, int levels) {
  if (record.kind == kRecordDir) {
    return std::string(actionLogWord(kWordDir)) + "\t" + std::to_string(levels) + "\t" +
           record.path;
  }
  return std::string(actionLogWord(kWordRegKey)) + "\t" + std::to_string(levels) + "\t" +
         record.root + "\t" + record.keyPath;
}

}  // namespace

bool readActionLogParts(const std::string& path, std::vector<std::string>* head,
                        std::vector<std::string>* records) {
  head->clear();
  records->clear();
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!file) return false;
  std::vector<std::string> lines;
  std::string line;
  while (readActionLogLine(file.get(), &line)) lines.push_back(line);
  if (std::ferror(file.get())) return false;
  // The records follow the variables block; a log without one has records from its top.
  const std::string numVars = std::string(actionLogWord(kWordNumVars)) + "\t";
  size_t start = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    int count = 0;
    if (lines[i].compare(0, numVars.size(), numVars) != 0 ||
        std::sscanf(lines[i].c_str() + numVars.size(), "%d", &count) != 1) {
      continue;
    }
    start = std::min(lines.size(), i + 1 + static_cast<size_t>(count < 0 ? 0 : count));
    break;
  }
  // Moved, not copied: a log of a large product holds many megabytes of lines.
  head->assign(std::make_move_iterator(lines.begin()),
               std::make_move_iterator(lines.begin() + static_cast<long>(start)));
  records->assign(std::make_move_iterator(lines.begin() + static_cast<long>(start)),
                  std::make_move_iterator(lines.end()));
  return true;
}

ActionLogMergeResult mergeActionLogRecords(std::vector<std::string> earlier,
                                           std::vector<std::string> newer) {
  ActionLogMergeResult result;
  // What the merge needs of each record: the parsed record itself is not kept (two logs of every
  // file of a large product, each record's fields in texts of their own, would weigh several
  // times the logs), and the line of a folder or key whose count changes is parsed again.
  struct Parsed {
    Keyed keyed;
    int levels = 0;
    bool namesFile = false;  // a FILE record of a file the run created or replaced
  };
  auto parse = [](const std::vector<std::string>& lines) {
    std::vector<Parsed> parsed;
    parsed.reserve(lines.size());
    for (const std::string& line : lines) {
      const ActionLogRecord record = parseActionLogRecord(line);
      const Keyed keyed = keyOf(record);
      parsed.push_back({keyed, record.levels,
                        (record.kind == kRecordFile && (record.create || record.over)) ||
                            (record.kind == kRecordShortcut && !keyed.key.empty())});
    }
    return parsed;
  };
  const std::vector<Parsed> older = parse(earlier);
  const std::vector<Parsed> later = parse(newer);
  result.records.reserve(earlier.size() + newer.size());

  // What the earlier records name, and the largest level count of each folder and key over both
  // logs.
  std::unordered_set<std::string_view> claimed;
  std::unordered_map<std::string_view, int> levels;
  for (const Parsed& p : older) {
    if (p.keyed.rule != Rule::kDrop && !p.keyed.key.empty()) claimed.insert(p.keyed.key);
  }
  for (const std::vector<Parsed>* side : {&older, &later}) {
    for (const Parsed& p : *side) {
      if (p.keyed.rule != Rule::kLargestLevels) continue;
      int& most = levels[p.keyed.key];
      if (p.levels > most) most = p.levels;
    }
  }

  // The file's pathKey, which its key holds after the record's word.
  auto fileKey = [](const Parsed& p) { return p.keyed.key.substr(kFileKeyPrefix.size()); };
  for (size_t i = 0; i < older.size(); ++i) {
    const Parsed& p = older[i];
    if (p.namesFile) result.earlierFiles.insert(fileKey(p));
    if (p.keyed.rule == Rule::kDrop) continue;
    const int most = p.keyed.rule == Rule::kLargestLevels ? levels[p.keyed.key] : 0;
    result.records.push_back(most > p.levels ? withLevels(parseActionLogRecord(earlier[i]), most)
                                             : std::move(earlier[i]));
  }
  for (size_t i = 0; i < later.size(); ++i) {
    const Parsed& p = later[i];
    if (p.namesFile) result.newerFiles.insert(fileKey(p));
    if (p.keyed.rule == Rule::kDrop) continue;
    if (p.keyed.rule != Rule::kKeepAll && claimed.count(p.keyed.key) != 0) continue;
    result.records.push_back(std::move(newer[i]));
  }
  return result;
}

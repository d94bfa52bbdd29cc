#include "actions/logs/ActionLogReader.h"

#include <cstdio>
#include <vector>

#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogFields.h"
#include "actions/logs/ActionLogWords.h"
#include "engine/ReadWholeLine.h"

namespace {

struct KindWord {
  ActionLogWord word;
  ActionLogRecordKind kind;
};

// In the order of the vocabulary table.
const KindWord kKinds[] = {
    {kWordFile, kRecordFile},
    {kWordDir, kRecordDir},
    {kWordShortcut, kRecordShortcut},
    {kWordNumVars, kRecordNumVars},
    {kWordModifyFile, kRecordModifyFile},
    {kWordEnv, kRecordEnv},
    {kWordIni, kRecordIni},
    {kWordFirewall, kRecordFirewall},
    {kWordRegKey, kRecordRegKey},
    {kWordRegVal, kRecordRegVal},
    {kWordVar, kRecordVar},
    {kWordExisted, kRecordExisted},
    {kWordLogFormat, kRecordLogFormat},
    {kWordLogEnd, kRecordLogEnd},
    {kWordBackupDigest, kRecordBackupDigest},
};

// The tokens of a text separated by TABs, each TAB one separator (an empty token between two): the
// writer separates the fields by one TAB, and a key path or value name may be empty. An empty text
// has no token.
std::vector<std::string> tokens(const char* text) {
  std::vector<std::string> out;
  if (!*text) return out;
  for (;;) {
    const char* end = text;
    while (*end && *end != '\t') ++end;
    out.emplace_back(text, end);
    if (!*end) return out;
    text = end + 1;
  }
}

}  // namespace

bool readActionLogLine(FILE* file, std::string* line) {
  if (!readWholeLine(file, line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

ActionLogEnding readActionLogEnding(FILE* file) {
  ActionLogEnding ending;
  if (!file) return ending;
  const long where = std::ftell(file);
  std::rewind(file);
  std::string line;
  long lines = 0;
  bool lastEnded = false;
  bool lastIsEnd = false;
  // The end record of a log whose writer gave it a digest: the digest of the lines before it.
  std::string endDigest;
  ActionLogDigest digest;
  std::string linesDigest;
  const std::string endWord = actionLogWord(kWordLogEnd);
  const std::string endWordTab = endWord + "\t";
  for (; readWholeLine(file, &line); ++lines) {
    // readWholeLine keeps no LF: a line ended by one is followed by more bytes or by the end of a
    // file whose last byte is that LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines == kActionLogFormatLineIndex) {
      ending.formatLine = parseActionLogRecord(line).kind == kRecordLogFormat;
      if (ending.formatLine) ending.formatVersion = actionLogFormatVersion(line);
    }
    lastIsEnd = line == endWord;
    endDigest.clear();
    if (line.compare(0, endWordTab.size(), endWordTab) == 0) {
      endDigest = line.substr(endWord.size() + 1);
      linesDigest = digest.hex();
    }
    digest.addLine(line);
  }
  if (lines > 0 && std::fseek(file, -1, SEEK_END) == 0) lastEnded = std::fgetc(file) == '\n';
  const bool error = std::ferror(file) != 0;
  std::clearerr(file);
  if (where >= 0) std::fseek(file, where, SEEK_SET);
  // An end record with a digest vouches for every line before it; one that does not match them
  // tells a damaged log.
  ending.damaged = !error && lastEnded && !endDigest.empty() && endDigest != linesDigest;
  ending.whole = !error && !ending.damaged && lines > kActionLogFormatLineIndex && lastEnded &&
                 (!ending.formatLine || lastIsEnd || !endDigest.empty());
  if (ending.whole) ending.digest = endDigest;
  return ending;
}

int actionLogFormatVersion(const std::string& line) {
  // "LOGFORMAT", one TAB and the version's decimal digits, nothing else.
  const std::string head = std::string(actionLogWord(kWordLogFormat)) + "\t";
  constexpr size_t kMaxDigits = 9;
  if (line.compare(0, head.size(), head) != 0 || line.size() == head.size() ||
      line.size() - head.size() > kMaxDigits ||
      line.find_first_not_of("0123456789", head.size()) != std::string::npos) {
    return 0;
  }
  return std::stoi(line.substr(head.size()));
}

ActionLogRecord parseActionLogRecord(const std::string& line) {
  ActionLogRecord record;
  const char* text = line.c_str();
  for (const KindWord& kind : kKinds) {
    if (beginsWithWord(text, kind.word)) {
      record.kind = kind.kind;
      break;
    }
  }
  const char* field = skipField(text);
  switch (record.kind) {
    case kRecordFile:
      record.create = beginsWithWord(field, kWordCreate);
      record.over = beginsWithWord(field, kWordOver);
      record.path = skipField(field);
      break;
    case kRecordExisted:
      record.path = field;
      break;
    case kRecordDir:
      if (std::sscanf(field, "%d", &record.levels) != 1) record.levels = 0;
      record.path = skipField(field);
      break;
    case kRecordShortcut:
    case kRecordModifyFile:
    case kRecordEnv:
    case kRecordIni:
    case kRecordFirewall:
    case kRecordBackupDigest:
    case kRecordLogFormat:
      record.rest = field;
      break;
    case kRecordRegKey:
    case kRecordRegVal: {
      record.rest = field;
      const std::vector<std::string> parts = tokens(field);
      record.tokenCount = static_cast<int>(parts.size());
      // A value of the key's default (unnamed) value is written with an empty last field, which
      // trimming the line removes: two tokens of a REGVAL line name that value.
      if (record.kind == kRecordRegVal && record.tokenCount == kRegistryRecordTokens - 1) {
        record.tokenCount = kRegistryRecordTokens;
        record.root = parts[0];
        record.keyPath = parts[1];
        break;
      }
      if (record.tokenCount != kRegistryRecordTokens) break;
      if (record.kind == kRecordRegKey) {
        if (std::sscanf(parts[0].c_str(), "%d", &record.levels) != 1) record.levels = 0;
        record.root = parts[1];
        record.keyPath = parts[2];
      } else {
        record.root = parts[0];
        record.keyPath = parts[1];
        record.valueName = parts[2];
      }
      break;
    }
    default:
      break;
  }
  return record;
}

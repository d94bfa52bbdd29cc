// Fuzzer of the action-log reader: any bytes are read into the lines a split at LF gives (a CR
// before the LF dropped, every other byte kept, a last line without its LF a line too), and each
// line parses into a record whose texts lie within their line: a path or rest is the line's text
// after the record's first fields, and the tokens of a registry record are TAB-free pieces of its
// rest, in order. Never a crash or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzLogLines.h"
#include "actions/logs/ActionLogReader.h"
#include "plat/FileHandle.h"

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The tokens, in order and free of TABs, within the rest.
void checkTokens(const ActionLogRecord& record, const std::vector<std::string>& tokens) {
  size_t at = 0;
  for (const std::string& token : tokens) {
    check(token.find('\t') == std::string::npos);
    const size_t found = record.rest.find(token, at);
    check(found != std::string::npos);
    at = found + token.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  plat::FileHandle file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
  if (!file) return 0;
  std::vector<std::string> lines;
  for (std::string line; readActionLogLine(file.get(), &line);) lines.push_back(line);
  check(lines == fuzzLogLines(bytes));

  for (const std::string& line : lines) {
    const ActionLogRecord record = parseActionLogRecord(line);
    const std::string text = line.c_str();  // the fields end at a NUL
    check(endsWith(text, record.path) && endsWith(text, record.rest));
    switch (record.kind) {
      case kRecordRegKey:
        if (record.tokenCount == kRegistryRecordTokens)
          checkTokens(record, {record.root, record.keyPath});
        break;
      case kRecordRegVal:
        if (record.tokenCount == kRegistryRecordTokens)
          checkTokens(record, {record.root, record.keyPath, record.valueName});
        break;
      default:
        check(record.root.empty() && record.keyPath.empty() && record.valueName.empty());
        break;
    }
  }
  return 0;
}

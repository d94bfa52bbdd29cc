// Fuzzer of the action log's end digest, by which an uninstallation tells a log written to its end
// from one damaged since. Any bytes are a log; checked against the fuzzer's own reading of the
// rule (MD5 of the lines in order, each without its line end and followed by one LF, the end
// records left out, the variables block left out unless the third line is a format line of version
// 3 or later):
//   - the digest of the file, of its lines, and of the rule agree;
//   - the log's ending: a format line as third line, the version it names, the digest the last end
//     record carries; such a log is whole exactly when its last line is an end record whose digest
//     is that of the lines, damaged when the digest is another;
//   - the log with an end record of the rule's digest appended is whole and not damaged, and a
//     byte of it changed (the first input byte picks which; never into a line end) leaves it
//     damaged or not whole unless that byte lies in a line that counts neither before nor after.
// Never a crash, a leak or a read outside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzLogLines.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogReader.h"
#include "plat/FileHandle.h"
#include "tutils/MD5.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// An end record: "LOGEND" alone or followed by a TAB (a line such as "LOGENDS" counts as any
// other).
bool isEndRecord(const std::string& line) {
  return line == "LOGEND" || startsWith(line, "LOGEND\t");
}

// The version a format line names, by the fuzzer's reading: "LOGFORMAT", a TAB, decimal digits.
int formatVersion(const std::string& line) {
  if (!startsWith(line, "LOGFORMAT")) return 0;
  if (!startsWith(line, "LOGFORMAT\t"))
    return -1;  // another word that begins so: left to the reader
  const std::string digits = line.substr(10);
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;  // not a plain number: left to the reader
  return std::stoi(digits);
}

// Whether the line at index i counts in the digest of these lines.
bool counts(const std::vector<std::string>& lines, size_t i) {
  if (isEndRecord(lines[i])) return false;
  const bool variables =
      lines.size() > 2 && formatVersion(lines[2]) >= kFirstFormatWithVariablesDigest;
  const bool block = startsWith(lines[i], "NUMVARS") || startsWith(lines[i], "VAR");
  return variables || !block;
}

std::string ruleDigest(const std::vector<std::string>& lines) {
  TUtils::MD5 md5;
  TUtils::md5Init(&md5);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!counts(lines, i)) continue;
    TUtils::md5Update(&md5, lines[i].data(), static_cast<uint32_t>(lines[i].size()));
    TUtils::md5Update(&md5, "\n", 1);
  }
  unsigned char digest[16];
  TUtils::md5Final(digest, &md5);
  return TUtils::md5Hex(digest);
}

ActionLogEnding endingOf(const std::string& bytes, std::string* fileDigest) {
  plat::FileHandle file(
      fmemopen(const_cast<char*>(bytes.empty() ? "" : bytes.data()), bytes.size(), "rb"));
  check(static_cast<bool>(file) || bytes.empty());
  if (!file) return ActionLogEnding();
  const ActionLogEnding ending = readActionLogEnding(file.get());
  if (fileDigest) *fileDigest = actionLogDigestOfFile(file.get());
  return ending;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> lines = fuzzLogLines(bytes);
  // The reader keeps the bytes that the block markers may mistake: the rule is read only where the
  // lines are plain (no NUL, no CR left inside a line).
  bool plain = bytes.find('\0') == std::string::npos;
  for (const std::string& line : lines) plain = plain && line.find('\r') == std::string::npos;
  if (lines.size() > 2 && formatVersion(lines[2]) < 0) plain = false;
  // A header line that begins like the variables block (never a full path) is left to the reader.
  for (size_t i = 0; i < 2 && i < lines.size(); ++i) {
    if (startsWith(lines[i], "NUMVARS") || startsWith(lines[i], "VAR")) plain = false;
  }

  std::string fileDigest;
  const ActionLogEnding ending = endingOf(bytes, &fileDigest);
  check(fileDigest == actionLogDigestOfLines(lines));
  if (!plain) return 0;
  const std::string digest = ruleDigest(lines);
  check(fileDigest == digest);

  const bool formatLine = lines.size() > 2 && startsWith(lines[2], "LOGFORMAT");
  check(ending.formatLine == formatLine);
  if (formatLine) check(ending.formatVersion == formatVersion(lines[2]));
  const bool lastEnded = !bytes.empty() && bytes.back() == '\n';
  if (formatLine && lastEnded && startsWith(lines.back(), "LOGEND\t") && lines.back().size() > 7) {
    const bool matches = lines.back().substr(7) == digest;
    check(ending.whole == matches && ending.damaged == !matches);
    if (matches) check(ending.digest == digest);
  } else if (formatLine && lines.back() != "LOGEND") {
    check(!ending.whole);
  }

  // Made whole by its end record; then one byte changed.
  if (!bytes.empty() && bytes.back() != '\n') return 0;
  const std::string whole = bytes + "LOGEND\t" + digest + "\r\n";
  const ActionLogEnding closed = endingOf(whole, nullptr);
  if (!formatLine) return 0;
  check(closed.whole && !closed.damaged && closed.digest == digest);
  if (bytes.empty()) return 0;
  const size_t at = data[0] * bytes.size() / 256;
  std::string changed = whole;
  changed[at] = static_cast<char>(changed[at] == 'A' ? 'B' : 'A');
  if (whole[at] == '\r' || whole[at] == '\n') return 0;
  // The line the byte lies in.
  const size_t line =
      static_cast<size_t>(std::count(whole.begin(), whole.begin() + long(at), '\n'));
  const std::vector<std::string> before = fuzzLogLines(whole), after = fuzzLogLines(changed);
  if (!counts(before, line) && !counts(after, line)) return 0;
  if (after.size() > 2 && formatVersion(after[2]) < 0) return 0;
  const ActionLogEnding damaged = endingOf(changed, nullptr);
  check(!damaged.whole);
  return 0;
}

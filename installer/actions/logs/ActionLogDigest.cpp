/*
 * Feeds log lines one at a time into a running MD5. The line count and the format line together
 * decide whether later variables lines enter it, so lines must arrive in log order from the top.
 * The file and list functions both go through addLine, so equal lines give equal digests.
 */
#include "actions/logs/ActionLogDigest.h"

#include <cstring>

#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"

ActionLogDigest::ActionLogDigest() { TUtils::md5Init(&context_); }

bool isActionLogEndRecord(const std::string& line) {
  const char* const word = actionLogWord(kWordLogEnd);
  const size_t length = std::strlen(word);
  return line.compare(0, length, word) == 0 && (line.size() == length || line[length] == '\t');
}

void ActionLogDigest::addLine(const std::string& line) {
  const ActionLogRecordKind kind = parseActionLogRecord(line).kind;
  // Counted before the early returns: a skipped line still moves the index, or a later line could
  // pass for the third.
  const long index = lines_++;
  // Only the end records themselves: a line that merely begins with their word is covered.
  if (isActionLogEndRecord(line)) return;
  // The two header lines always count; the variables block from format 3 on.
  if ((kind == kRecordNumVars || kind == kRecordVar) && index >= kActionLogFormatLineIndex &&
      !variablesCount_) {
    return;
  }
  if (index == kActionLogFormatLineIndex && kind == kRecordLogFormat &&
      actionLogFormatVersion(line) >= kFirstFormatWithVariablesDigest) {
    variablesCount_ = true;
  }
  // Lines longer than one update takes go in pieces.
  constexpr size_t kPiece = 1u << 30;
  for (size_t at = 0; at < line.size(); at += kPiece) {
    const size_t count = line.size() - at < kPiece ? line.size() - at : kPiece;
    TUtils::md5Update(&context_, line.data() + at, static_cast<uint32_t>(count));
  }
  TUtils::md5Update(&context_, "\n", 1);
}

std::string ActionLogDigest::hex() const {
  // Finishing a copy leaves the running state open, so readActionLogEnding can ask at an end
  // record and go on adding lines.
  TUtils::MD5 copy = context_;
  unsigned char digest[16];
  TUtils::md5Final(digest, &copy);
  return TUtils::md5Hex(digest);
}

std::string actionLogDigestOfFile(FILE* file) {
  if (!file) return std::string();
  const long where = std::ftell(file);
  std::rewind(file);
  ActionLogDigest digest;
  std::string line;
  while (readActionLogLine(file, &line)) digest.addLine(line);
  // Read before clearerr wipes it: a read error may end the loop as the file's end does, and a
  // partial log must give no digest.
  const bool error = std::ferror(file) != 0;
  std::clearerr(file);
  if (where >= 0) std::fseek(file, where, SEEK_SET);
  return error ? std::string() : digest.hex();
}

std::string actionLogDigestOfLines(const std::vector<std::string>& lines) {
  ActionLogDigest digest;
  for (const std::string& line : lines) digest.addLine(line);
  return digest.hex();
}

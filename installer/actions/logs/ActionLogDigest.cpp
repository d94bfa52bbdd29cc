#include "actions/logs/ActionLogDigest.h"

#include "actions/logs/ActionLogReader.h"

ActionLogDigest::ActionLogDigest() { TUtils::md5Init(&context_); }

void ActionLogDigest::addLine(const std::string& line) {
  const ActionLogRecordKind kind = parseActionLogRecord(line).kind;
  const long index = lines_++;
  if (kind == kRecordLogEnd) return;
  if ((kind == kRecordNumVars || kind == kRecordVar) && !variablesCount_) return;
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

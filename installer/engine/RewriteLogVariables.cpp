// rewriteLogVariables: the variables block of the action log is replaced by the variables as they
// are after the installation, everything around it kept byte for byte.
//
// The new log is written to a new file beside the old one and takes its place in one step only when
// every write reached the disk; until then the old log stays untouched, so the product can always
// be uninstalled. Lines are read whole, whatever their length.
//
// A log that something vouches for (rewrittenLogSeal: its end record, the digest its registration
// keeps) is vouched for at every point of the rewrite: the new log gets the end record of its own
// lines and its digest is registered as pending before the old log is replaced, and becomes the
// registration's own after. A log that cannot be vouched for so stays as it was.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Installer.h"
#include "engine/InstallerError.h"
#include "engine/VariablesBlock.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"
#include "tutils/PathText.h"

namespace {

// Reads the next line with its line end; false at the end of the file with nothing read.
bool readRawLine(FILE* file, std::string* line) {
  line->clear();
  for (int c; (c = std::fgetc(file)) != EOF;) {
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

bool beginsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::unique_ptr<RewrittenLogSeal> Installer::rewrittenLogSeal() { return nullptr; }

void Installer::rewriteLogVariables() {
  char logPath[TUtils::kPathBufferSize] = {};
  if (getInstallLogFile(logPath, sizeof logPath) != 0 || !logPath[0]) {
    throw InstallerError("ERROR: Obtaining install actionlog filename");
  }
  plat::FileHandle log(TUtils::fopenUtf8(logPath, "rb"));
  if (!log) throw InstallerError("ERROR: Opening action file (%s)", logPath);

  // The new log, whole, before anything is written: what vouches for it is settled first.
  std::string bytes;
  // Up to the count line, which is not copied.
  std::string line;
  bool found = false;
  while (readRawLine(log.get(), &line)) {
    if (line.find(kVariablesCountTag) != std::string::npos) {
      found = true;
      break;
    }
    bytes += line;
  }
  if (!found) throw InstallerError("ERROR: No variables in action file");

  // The old block's VAR lines: as many as its count line says; without a readable count, the lines
  // that begin with "VAR" and a TAB. A record after the block that merely contains "VAR" stays.
  int count = 0;
  const bool counted = parseVariablesCount(line, &count);
  const std::string varPrefix = std::string(kVariableLineTag) + '\t';
  bool more = readRawLine(log.get(), &line);
  for (int skipped = 0; more && (counted ? skipped < count : beginsWith(line, varPrefix));
       ++skipped) {
    more = readRawLine(log.get(), &line);
  }
  if (!more) throw InstallerError("ERROR: No variables in action file");

  for (const std::string& blockLine : variablesBlockLines()) bytes += blockLine + "\r\n";
  bytes += line;
  std::vector<char> chunk(65536);
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), log.get())) > 0;) {
    bytes.append(chunk.data(), n);
  }
  if (std::ferror(log.get())) throw InstallerError("ERROR: Reading action file (%s)", logPath);
  log.reset();

  const std::unique_ptr<RewrittenLogSeal> seal = rewrittenLogSeal();
  std::string why;
  if (seal && !seal->prepare(logPath, &bytes, &why)) {
    throw InstallerError("ERROR: The action file cannot be rewritten (%s): %s", logPath,
                         why.c_str());
  }
  // A log that does not take the old one's place leaves the registration as it was.
  struct Withdraw {
    RewrittenLogSeal* seal;
    ~Withdraw() {
      if (seal) seal->withdrawn();
    }
  } withdraw{seal.get()};
  TUtils::FileReplacement replacement;
  if (!replacement.open(logPath, "wb")) {
    throw InstallerError("ERROR: Creating temp file for new log (%s)", logPath);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), replacement.stream()) != bytes.size()) {
    throw InstallerError("ERROR: Writing temp file for new log (%s)", logPath);
  }
  // The run that moved the log to its place notes the new log's digest before it takes that
  // place, so that a stop leaves a log the run's journal knows for its own.
  if (runJournal().active() && !runJournal().notePlacedFile(logPath, bytesDigestOf(bytes))) {
    throw InstallerError("ERROR: The run's journal cannot name the new log (%s)", logPath);
  }
  if (replacement.commit() != TUtils::FileReplacement::kCommitted) {
    throw InstallerError("ERROR: Replacing action file (%s)", logPath);
  }
  withdraw.seal = nullptr;
  if (seal) {
    seal->placed(&why);
    if (!why.empty()) logDebug("WARNING: %s", why.c_str());
  }
}

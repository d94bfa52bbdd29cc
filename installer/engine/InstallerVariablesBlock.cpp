// The variables block of the action log: its writer and its two readers.
//
// The block is a count line, "NUMVARS" TAB n, followed by n lines "VAR" TAB name TAB value. A TAB,
// CR or LF inside a name or value would shift the block, so the writer puts a blank in its place
// (with a warning), and it writes every line whole: a value is never cut by the log call's limit.
// The readers take whole lines however long they are.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Installer.h"
#include "engine/InstallerError.h"
#include "engine/TextCut.h"
#include "engine/VariablesBlock.h"
#include "plat/FileHandle.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileOpen.h"
#include "tutils/PConsole.h"

namespace {

constexpr const char* kCountTag = kVariablesCountTag;
constexpr const char* kVariableTag = kVariableLineTag;
// Bytes of a line that a reader keeps; the rest of a longer line is read and dropped. A block line
// the writer makes holds at most a 1023-byte name and a value that fits a path buffer.
constexpr size_t kLineKeep = 16384;

// Reads the next line (without its LF) into line; false at the end of the file with nothing read.
bool readLine(FILE* file, std::string* line) {
  line->clear();
  bool any = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    any = true;
    if (c == '\n') return true;
    if (line->size() < kLineKeep) line->push_back(static_cast<char>(c));
  }
  return any;
}

// Reads lines until one holds the count tag, which is left in line; false when none does.
bool findCountLine(FILE* file, std::string* line) {
  while (readLine(file, line)) {
    if (line->find(kCountTag) != std::string::npos) return true;
  }
  return false;
}

void trimEnd(std::string* text) {
  while (!text->empty() && TUtils::isSpaceChar(text->back())) text->pop_back();
}

}  // namespace

bool parseVariablesCount(const std::string& line, int* count) {
  if (line.compare(0, std::strlen(kCountTag), kCountTag) != 0) return false;
  const char* p = line.c_str() + std::strlen(kCountTag);
  if (!TUtils::isSpaceChar(*p)) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(p, &end, 0);
  if (end == p || errno == ERANGE || value > 0x7fffffffL || value < -0x7fffffffL - 1) return false;
  *count = static_cast<int>(value);
  return true;
}

namespace {

// A line "VAR", white space, a name up to the next TAB, white space and a value up to the next TAB,
// without white space at either end; the value may be empty.
bool parseVariable(const std::string& line, std::string* name, std::string* value) {
  if (line.compare(0, std::strlen(kVariableTag), kVariableTag) != 0) return false;
  size_t at = std::strlen(kVariableTag);
  if (at >= line.size() || !TUtils::isSpaceChar(line[at])) return false;
  while (at < line.size() && TUtils::isSpaceChar(line[at])) ++at;
  size_t tab = line.find('\t', at);
  *name = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
  if (name->empty()) return false;
  value->clear();
  if (tab == std::string::npos) return true;
  at = tab;
  while (at < line.size() && TUtils::isSpaceChar(line[at])) ++at;
  size_t end = line.find('\t', at);
  *value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  trimEnd(value);  // blanks before a further TAB field go as well
  return true;
}

// The text with every TAB, CR and LF turned into a blank; true when something was replaced.
bool blankLineBreaks(std::string* text) {
  bool replaced = false;
  for (char& c : *text) {
    if (c == '\t' || c == '\r' || c == '\n') {
      c = ' ';
      replaced = true;
    }
  }
  return replaced;
}

}  // namespace

std::vector<std::string> Installer::variablesBlockLines() {
  std::vector<int> included;
  for (int i = 0; i < variables.count(); ++i) {
    if (isVariableIncluded(variables.at(i).name.c_str(), 1)) included.push_back(i);
  }
  std::vector<std::string> lines;
  lines.reserve(included.size() + 1);
  lines.push_back(std::string(kCountTag) + '\t' + std::to_string(included.size()));
  for (int i : included) {
    const VariableRecord& record = variables.at(i);
    std::string name = record.name.str();
    std::string value = record.value.str();
    bool replaced = blankLineBreaks(&name);
    replaced = blankLineBreaks(&value) || replaced;
    if (replaced) {
      logDebug(
          "WARNING: Variable [%s] holds a TAB or a line break; the action log keeps it with "
          "blanks in their place",
          name.c_str());
    }
    lines.push_back(std::string(kVariableTag) + '\t' + name + '\t' + value);
  }
  return lines;
}

int Installer::writeVariablesToLog(PConsole* sink) {
  if (!sink) return 0;
  for (const std::string& line : variablesBlockLines()) sink->logLineUncut("%s", line.c_str());
  return 0;
}

int Installer::readVariablesFromLog(FILE* file) {
  if (!file) throw InstallerError("ERROR: Invalid file handle for reading values from log!");
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    throw InstallerError("ERROR: The file handle for reading values from log could not be reset!");
  }
  std::string line;
  if (!findCountLine(file, &line)) {
    throw InstallerError("ERROR: No variable number found in the provided log file!");
  }
  int count = 0;
  if (!parseVariablesCount(line, &count)) {
    throw InstallerError("ERROR: Error parsing the number of variables in log file!");
  }

  int malformed = 0;
  std::string name;
  std::string value;
  for (int i = 0; i < count; ++i) {
    if (!readLine(file, &line)) {
      throw InstallerError("ERROR: Encountered EOF before expected number of variables (%d)!",
                           count);
    }
    trimEnd(&line);
    if (parseVariable(line, &name, &value)) {
      setVariable(name.c_str(), value.c_str());
    } else {
      ++malformed;
      logDebug("ERROR: Format error in variable format in log file (Read buff: %s)", line.c_str());
    }
  }
  return malformed ? 1 : 0;
}

void Installer::readPreviousInstallVariables(const char* path) {
  char logPath[1024] = {};
  if (!path) {
    char fullName[1024] = {};
    if (getFullName(fullName, sizeof fullName) != 0)
      throw InstallerError("ERROR: Obtaining app name");
    if (!getAppUninstallLog(fullName, logPath, sizeof logPath)) {
      throw InstallerError("ERROR: Obtaining actionlog filename (%s)", fullName);
    }
    path = logPath;
  }
  plat::FileHandle file(TUtils::fopenUtf8(path, "rb"));
  if (!file) throw InstallerError("ERROR: Opening action file (%s)", path);
  readVariablesFromLog(file.get());
}

bool Installer::readVariableFromLogFile(const char* path, const char* name, char* dest, int size) {
  if (!path || !name) return false;
  plat::FileHandle handle(
      TUtils::fopenUtf8(path, "rb"));  // a line's CR goes with its trailing blanks
  if (!handle) return false;
  FILE* file = handle.get();
  std::string line;
  bool result = false;
  if (findCountLine(file, &line)) {
    int count = 0;
    if (!parseVariablesCount(line, &count)) count = 0;
    std::string varName;
    std::string value;
    for (int i = 0; i < count && readLine(file, &line); ++i) {
      trimEnd(&line);
      if (!parseVariable(line, &varName, &value) || varName != name) continue;
      if (dest && size > 0) copyCut(dest, value.c_str(), size);
      result = true;
      break;
    }
  }
  return result;
}

#include "engine/RelaunchCopies.h"

#include "plat/KnownFolders.h"
#include "tutils/AsciiChars.h"

const char kRelaunchFolderPrefix[] = "tarnuninst-";
const char kRelaunchLogName[] = "tarnuninst.log";
const char kRelaunchProgramName[] = "tarnuninst.dll";

namespace {

// Backslashes for separators, runs of them reduced to one, no separator at the end, ASCII lower
// case: the form in which two Windows paths compare.
std::string comparable(const std::string& path) {
  std::string out;
  for (char c : path) {
    char d = c == '/' ? '\\' : TUtils::asciiLower(c);
    if (d == '\\' && !out.empty() && out.back() == '\\') continue;
    out.push_back(d);
  }
  while (out.size() > 1 && out.back() == '\\') out.pop_back();
  return out;
}

// A value in double quotes as the Windows rules read it back unchanged: a quote inside is written
// as
// \" and the backslashes right before a quote (or before the closing one) are doubled. A value
// without quotes or backslashes at its end is written as it stands.
std::string quotedValue(const std::string& value) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : value) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string lower(const char* text) {
  std::string out;
  for (; *text; ++text) out.push_back(TUtils::asciiLower(*text));
  return out;
}

}  // namespace

std::string buildRelaunchCommandLine(const std::string& programCopy, const std::string& logCopy,
                                     const std::string& uninstallApp, bool graphical, bool quiet,
                                     int debugLevel) {
  std::string line = "\"" + programCopy + "\"";
  line += " -uninstallFile=" + quotedValue(logCopy);
  line += " -uninstallApp=" + quotedValue(uninstallApp);
  if (!graphical) line += " -gui=0";
  if (quiet) line += " -quiet=1";
  if (debugLevel != 0) line += " -debug=" + std::to_string(debugLevel);
  return line;
}

bool isRelaunchLogCopy(const std::string& path) {
  const std::string temp = comparable(plat::tempFolder());
  const std::string text = comparable(path);
  if (temp.empty() || text.size() <= temp.size() + 1) return false;
  if (text.compare(0, temp.size(), temp) != 0 || text[temp.size()] != '\\') return false;
  const std::string rest = text.substr(temp.size() + 1);  // folder\name
  const size_t separator = rest.find('\\');
  if (separator == std::string::npos) return false;
  const std::string folder = rest.substr(0, separator);
  const std::string name = rest.substr(separator + 1);
  const std::string prefix = lower(kRelaunchFolderPrefix);
  return folder.size() > prefix.size() && folder.compare(0, prefix.size(), prefix) == 0 &&
         name == lower(kRelaunchLogName);
}

#include "engine/OpenDebugLog.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "plat/Env.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/StreamFile.h"
#include "tutils/AsciiChars.h"
#include "tutils/FileOpen.h"
#include "tutils/NumberText.h"
#include "tutils/PFileConsole.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "tutils/TempFolders.h"
#include "tutils/TerminalPrint.h"

namespace {

bool systemLocalTime(std::tm* out) {
  std::time_t now = std::time(nullptr);
  return localtime_r(&now, out) != nullptr;
}

// The debug logs this process writes, each held locked while it lives: a process that asks for
// the name of one (the copy a relaunch started, in the same second) finds it in use.
std::vector<plat::FileHandle>& heldLogs() {
  static std::vector<plat::FileHandle> held;
  return held;
}

// Creates the file anew and for this process alone: a file left by an earlier run is removed
// first; one that a living process writes is left alone (false).
bool createExclusively(const char* path) {
  if (plat::FileHandle existing{TUtils::fopenUtf8(path, "rb")}) {
    if (!plat::lockStreamExclusive(existing.get())) return false;
  }
  plat::removeFile(path);
  plat::FileHandle file(TUtils::fopenUtf8(path, "wbx"));
  if (!file || !plat::lockStreamExclusive(file.get())) return false;
  heldLogs().push_back(std::move(file));
  return true;
}

// The name with "_<n>" before its ".log" (n from 2): the next name of a log in use.
std::string numberedName(const std::string& name, int n) {
  return name.substr(0, name.size() - 4) + "_" + std::to_string(n) + ".log";
}

// The number of names a process tries for its log.
constexpr int kNamesTried = 20;

}  // namespace

int debugLevelFromEnvironment() {
  auto value = plat::getEnv("QUILL_INSTALLER_DEBUG");
  if (!value) return 0;
  if (TUtils::equalsIgnoreCase(value->c_str(), "true")) return 1;
  return TUtils::parseDecimal(value->c_str());
}

std::string debugLogFileName(int level, const std::tm& t) {
  std::string name = "installer_debug";
  char part[64];
  if (level > 1) {
    std::snprintf(part, sizeof part, "_%d_%02d_%02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    name += part;
  }
  if (level > 2) {
    std::snprintf(part, sizeof part, "_%02d", t.tm_sec);
    name += part;
  }
  return name + ".log";
}

int openDebugLog(PFileConsole* console, int optionLevel, PConsole::TimeSource clock,
                 std::string* openedPath) {
  if (openedPath) openedPath->clear();
  const int env = debugLevelFromEnvironment();
  const int level = optionLevel > env ? optionLevel : env;
  if (level > 0) {
    char folder[TUtils::kPathBufferSize] = {};
    if (tempDirectory(folder, sizeof folder) != 0) {
      TUtils::printLaidOut("ERROR: Failed to obtain temp directory for Installer debug log");
    } else {
      std::tm now{};
      if (!(clock ? clock(&now) : systemLocalTime(&now))) now = std::tm{};
      const std::string name = debugLogFileName(level, now);
      const size_t folderLength = std::strlen(folder);
      bool created = false;
      for (int n = 1; console && !created && n <= kNamesTried; ++n) {
        folder[folderLength] = '\0';
        TUtils::appendPathComponent(folder, n == 1 ? name.c_str() : numberedName(name, n).c_str(),
                                    sizeof folder);
        created = createExclusively(folder);
      }
      if (created && console->open(folder, 0) == 0) {
        TUtils::printfLaidOut("Installer debug log file:\n\t%s\n", folder);
        if (openedPath) *openedPath = folder;
      } else {
        TUtils::printfLaidOut("ERROR: Failed to create installer debug log file:\n\t%s\n", folder);
      }
      std::fflush(stdout);
    }
  }
  if (level > 4) return 4;
  if (level < 1) return 0;
  return level;
}

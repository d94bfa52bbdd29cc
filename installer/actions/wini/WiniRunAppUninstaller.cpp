// Running an installed product's uninstaller: from its UninstallString, either through runProgram
// or as a command line whose start and end the uninstaller signals with the named events.
#include <string>

#include "actions/wini/ReadUninstallString.h"
#include "actions/wini/Wini.h"
#include "engine/UninstallerEvents.h"
#include "plat/Events.h"
#include "plat/Process.h"

namespace {

constexpr uint32_t kStartTimeoutMs = 60000;
constexpr uint32_t kEndTimeoutMs = 300000;
// runProgram's flags: wait for the program, on the run-program thread.
constexpr int kRunWaitAsync = 2 | 8;
constexpr int kRunPollMs = 100;

// Splits an uninstall string that begins with a quoted program into the program and the rest
// (blanks after the closing quote dropped); any other string is a bare program path.
void splitProgram(const std::string& command, std::string* program, std::string* rest) {
  if (command.empty() || command[0] != '"') {
    *program = command;
    rest->clear();
    return;
  }
  const size_t close = command.find('"', 1);
  if (close == std::string::npos) {
    *program = command.substr(1);
    rest->clear();
    return;
  }
  *program = command.substr(1, close - 1);
  size_t start = close + 1;
  while (start < command.size() && (command[start] == ' ' || command[start] == '\t')) ++start;
  *rest = command.substr(start);
}

}  // namespace

bool Wini::runAppUninstaller(const char* name, int flags, InstallerUI* ui, const char* extraArgs) {
  char own[kFullNameBuffer] = {};
  if (!name) {
    if (getFullName(own, sizeof own) != 0) return false;
    name = own;
  }
  char command[kUninstallCmdBuffer] = {};
  if (!readUninstallString(name, command, sizeof command, flags & kUninstaller32BitView)) {
    logDebug("ERROR: Could not obtain uninstall string for uninstalling application: \"%s\"", name);
    return false;
  }
  std::string line = command;

  if (flags & kUninstallerRunProgram) {
    // The registration quotes its program and appends arguments; handing the whole string to
    // runProgram as a program path (which it quotes again) could never start it.
    std::string program;
    std::string arguments;
    splitProgram(line, &program, &arguments);
    if (extraArgs && *extraArgs)
      arguments += (arguments.empty() ? "" : " ") + std::string(extraArgs);
    return runProgram(program.c_str(), arguments.c_str(), kRunWaitAsync, nullptr, ui, kRunPollMs,
                      nullptr);
  }

  if (!graphical_) line += " -gui=0";
  plat::NamedEvent started;
  plat::NamedEvent ended;
  started.create(kUninstallerStartEvent);
  ended.create(kUninstallerEndEvent);
  plat::ChildProcess child;
  if (!plat::spawnProcess(line, plat::SpawnOptions(), child)) {
    logDebug("ERROR: Could not start the uninstaller of \"%s\": %s", name, line.c_str());
    return false;
  }
  if (started.wait(kStartTimeoutMs)) ended.wait(kEndTimeoutMs);
  return true;
}

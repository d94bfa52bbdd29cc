// Running programs found by the name of their program file, and stopping them.
//
// A folder, when given, must hold the program: the program's path and the folder are cleaned
// (separators, doubled ones, blanks) and compared ignoring ASCII case, and the folder must end at a
// path component of the program's path ("C:\Tarn" holds "C:\Tarn\bin\app.exe" but not
// "C:\TarnOld\app.exe"), so that a program of the same name elsewhere is never stopped. A process
// whose program path cannot be read is not listed, so it never matches.
//
// Stopping with runStop first runs the matched program's own file with "-stop" (services rely on
// it), bounded by a time-out: a "-stop" run that hangs is terminated, and the program is then
// terminated too. A program that the "-stop" run ended counts as stopped.
#include <cstdint>
#include <string>
#include <vector>

#include "actions/wini/Privileges.h"
#include "actions/wini/RunCommandLine.h"
#include "actions/wini/Wini.h"
#include "plat/Events.h"
#include "plat/Process.h"
#include "plat/Time.h"
#include "plat/RegistryText.h"
#include "tutils/PathClean.h"

namespace {

const char kDebugPrivilege[] = "SeDebugPrivilege";

// After a "-stop" run ended, the program gets this long to end by itself, looked at this often.
constexpr int kStoppedGraceMs = 2000;
constexpr int kStoppedPollMs = 20;

std::string cleanedLower(const std::string& path) {
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  TUtils::cleanPath(buffer.data());
  std::string text(buffer.data());
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool inFolder(const std::string& program, const char* directory) {
  std::string folder = cleanedLower(directory);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::string path = cleanedLower(program);
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
}

}  // namespace

bool Wini::isAppRunning(const char* exeName, const char* directory) {
  if (!exeName) return false;
  enablePrivilege(nullptr, kDebugPrivilege);
  const std::vector<plat::ProcessInfo> processes = plat::listProcesses();
  disablePrivilege(nullptr, kDebugPrivilege);
  for (const plat::ProcessInfo& process : processes) {
    if (!plat::asciiEqualNoCase(process.name, exeName)) continue;
    if (!directory || inFolder(process.executable, directory)) return true;
    logDebug("App \"%s\" running in separate dir: \"%s\" - searched: \"%s\"", exeName,
             process.executable.c_str(), directory);
  }
  return false;
}

bool Wini::stopApp(const char* exeName, bool runStop, const char* directory) {
  if (!exeName) return false;
  enablePrivilege(nullptr, kDebugPrivilege);
  const std::vector<plat::ProcessInfo> processes = plat::listProcesses();
  disablePrivilege(nullptr, kDebugPrivilege);
  for (const plat::ProcessInfo& process : processes) {
    if (!plat::asciiEqualNoCase(process.name, exeName)) continue;
    if (directory && !inFolder(process.executable, directory)) continue;
    if (runStop && askToStop(process.executable)) {
      // The program may take a moment to end after its "-stop" run has returned.
      for (int waited = 0; waited < kStoppedGraceMs && plat::isProcessAlive(process.pid);
           waited += kStoppedPollMs) {
        plat::sleepMs(kStoppedPollMs);
      }
      if (!plat::isProcessAlive(process.pid)) {
        logDebug("App \"%s\" ended by its -stop run", exeName);
        return true;
      }
    }
    if (plat::terminateProcess(process.pid)) return true;
  }
  return false;
}

// Runs the program with "-stop" and waits up to stopRunTimeoutMs for that run to end; a run that
// takes longer is terminated (it is ours). True when the run ended by itself.
bool Wini::askToStop(const std::string& executable) {
  const TUtils::CharString line = programCommandLine(executable.c_str(), "-stop", true, true);
  plat::ChildProcess stopRun;
  if (!plat::spawnProcess(line.text(), plat::SpawnOptions(), stopRun)) {
    logDebug("ERROR: Could not run \"%s\"", line.text());
    return false;
  }
  const uint32_t timeout = stopRunTimeoutMs > 0 ? static_cast<uint32_t>(stopRunTimeoutMs) : 0;
  if (plat::waitProcess(stopRun, timeout, nullptr)) return true;
  logDebug("WARNING: \"%s\" did not end within %d ms; it is terminated", line.text(),
           stopRunTimeoutMs);
  plat::terminateProcess(stopRun.pid());
  plat::waitProcess(stopRun, plat::INFINITE, nullptr);
  return false;
}

// Running programs found by the name of their program file, and stopping them.
//
// A folder, when given, must hold the program: the program's path and the folder are cleaned
// (separators, doubled ones, blanks) and compared ignoring ASCII case, and the folder must end at a
// path component of the program's path ("C:\Tarn" holds "C:\Tarn\bin\app.exe" but not
// "C:\TarnOld\app.exe"), so that a program of the same name elsewhere is never stopped.
#include <string>
#include <vector>

#include "actions/wini/Wini.h"
#include "plat/Process.h"
#include "plat/RegistryText.h"
#include "tutils/PathClean.h"

namespace {

// Run flags of the "-stop" request: on the run-program thread, polled every 100 ms.
constexpr int kStopRunFlags = 8;
constexpr int kStopPollMs = 100;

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
  for (const plat::ProcessInfo& process : plat::listProcesses()) {
    if (!plat::asciiEqualNoCase(process.name, exeName)) continue;
    if (!directory || inFolder(process.executable, directory)) return true;
    logDebug("App \"%s\" running in separate dir: \"%s\" - searched: \"%s\"", exeName,
             process.executable.c_str(), directory);
  }
  return false;
}

bool Wini::stopApp(const char* exeName, bool runStop, const char* directory) {
  if (!exeName) return false;
  for (const plat::ProcessInfo& process : plat::listProcesses()) {
    if (!plat::asciiEqualNoCase(process.name, exeName)) continue;
    if (directory && !inFolder(process.executable, directory)) continue;
    if (runStop) {
      runProgram(process.executable.c_str(), "-stop", kStopRunFlags, nullptr, nullptr, kStopPollMs,
                 nullptr);
    }
    if (plat::terminateProcess(process.pid)) return true;
  }
  return false;
}

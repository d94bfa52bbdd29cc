// Replacing a program file while its program runs: a running executable cannot be written (on this
// system the open fails with ETXTBSY), so its program is stopped and the file deleted first. The
// program is looked for in the file's folder only.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "actions/wini/Wini.h"
#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "engine/InstallerUI.h"

namespace {

// Program names are kept to this many bytes.
constexpr int kProgramNameMax = 199;
// The wait is polled in steps of the time-out / 20, but of at most 50 ms.
constexpr int kPollSteps = 20;
constexpr int kLongestPollMs = 50;

bool holdsExeSuffix(const char* path) {
  for (const char* p = path; *p; ++p) {
    if (p[0] == '.' && (p[1] | 0x20) == 'e' && (p[2] | 0x20) == 'x' && (p[3] | 0x20) == 'e') {
      return true;
    }
  }
  return false;
}

}  // namespace

bool Wini::stopBusyExecutable(InstallerUI* ui, const char* path, int timeoutMs) {
  if (!path) return false;
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  const std::string program = cutText(name, kProgramNameMax);
  if (!holdsExeSuffix(path)) return false;
  // Only a program started from this file's folder can hold the file: one of the same name that
  // runs elsewhere is left alone.
  const std::string folder(path, static_cast<size_t>(name - path));
  const char* where = folder.empty() ? nullptr : folder.c_str();

  if (isAppRunning(program.c_str(), where) &&
      (stopApp(program.c_str(), false, where) || stopApp(program.c_str(), true, where))) {
    const int step = std::max(1, std::min(timeoutMs / kPollSteps, kLongestPollMs));
    for (int slept = 0; isAppRunning(program.c_str(), where) && slept <= timeoutMs; slept += step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
      if (ui) ui->pumpEvents();
    }
  }
  return TUtils::deleteFile(path) == 0;
}

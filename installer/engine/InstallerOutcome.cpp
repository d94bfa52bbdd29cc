// The run's outcome as the engine keeps it (RunOutcome.h): every failure of a run is kept, and the
// front end's last line and the program's exit code are derived from it alone.
#include <cstdarg>
#include <string>

#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "tutils/PConsole.h"

bool Installer::runFailed() {
  return outcome.failed() || errorFlag.anyStepFailed() || aborted.load() != 0 ||
         isControlVariableSet(kRoleInstallError) || isControlVariableSet(kRoleUninstallError);
}

void Installer::logFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = formatToString(format, args);
  va_end(args);
  if (debugLog) debugLog->logLine("%s", line.c_str());
  outcome.fail(line.c_str());
}

std::string Installer::getFailureSummary() {
  return runFailed() ? outcome.summaryLine(debugLogPath) : std::string();
}

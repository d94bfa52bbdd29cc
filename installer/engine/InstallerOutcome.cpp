// The run's outcome as the engine keeps it (RunOutcome.h): every failure of a run is kept, and the
// front end's last line and the program's exit code are derived from it alone.
#include <cstdarg>
#include <string>

#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "tutils/PConsole.h"

bool Installer::runFailed() {
  if (outcome.failed() || errorFlag.anyStepFailed() || aborted.load() != 0 ||
      isControlVariableSet(kRoleInstallError)) {
    return true;
  }
  // An uninstallation fails with its own replay. An installation that removed its earlier
  // versions with a failure has failed unless it committed after it (then the failure is a
  // warning).
  // (The action log of an uninstallation is closed once its run is over.)
  if (actionLog || ownUninstallation) return isControlVariableSet(kRoleUninstallError);
  return !earlierRemovalFailures.empty() && !registered;
}

void Installer::logFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = formatToString(format, args);
  va_end(args);
  if (debugLog) debugLog->logLine("%s", line.c_str());
  outcome.fail(line.c_str());
}

std::string Installer::getCancelledLine() {
  if (!aborted.load()) return std::string();
  if (actionLog || ownUninstallation) return "The uninstallation was cancelled.";
  if (revertFailed) return "The installation was cancelled; its changes could not all be reverted.";
  if (copyStepStarted && revertDone) {
    return "The installation was cancelled and its changes were reverted.";
  }
  return "The installation was cancelled.";
}

std::string Installer::getFailureSummary() {
  if (!runFailed()) return std::string();
  if (registered || earlierRemovalFailures.empty()) return outcome.summaryLine(debugLogPath);
  // The removal of the earlier versions failed first.
  RunOutcome whole;
  for (const std::string& reason : earlierRemovalFailures) whole.fail(reason.c_str());
  for (const std::string& reason : outcome.reasons()) whole.fail(reason.c_str());
  return whole.summaryLine(debugLogPath);
}

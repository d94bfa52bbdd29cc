// The run's outcome as the engine keeps it (RunOutcome.h): every failure of a run is kept, and the
// front end's last line and the program's exit code are derived from it alone.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FormatText.h"
#include "engine/Installer.h"
#include "engine/ReportList.h"
#include "tutils/PConsole.h"

namespace {

// The product's full name is read into this many bytes.
constexpr int kReportNameBuffer = 512;
// A failure without reasons of its own names at most this many lines of its report list.
constexpr int kReportLinesShown = 4;

// A reason as a sentence: the log's "ERROR: " goes, and a closing full stop comes.
std::string sentence(std::string text) {
  if (text.compare(0, 7, "ERROR: ") == 0) text.erase(0, 7);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  if (!text.empty() && !std::strchr(".!?", text.back())) text += '.';
  return text;
}

}  // namespace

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
  if (registered) {
    // The installation committed all the same (a failed step kept by -ignoreErrors=1): the line
    // says that the product stays.
    char name[kReportNameBuffer] = {};
    if (getFullName(name, sizeof name) != 0 || name[0] == '\0') std::strcpy(name, "The product");
    return outcome.summaryLine(debugLogPath, std::string(name) +
                                                 " stays installed and registered without what "
                                                 "failed");
  }
  if (earlierRemovalFailures.empty()) return outcome.summaryLine(debugLogPath);
  // The removal of the earlier versions failed first.
  RunOutcome whole;
  for (const std::string& reason : earlierRemovalFailures) whole.fail(reason.c_str());
  for (const std::string& reason : outcome.reasons()) whole.fail(reason.c_str());
  return whole.summaryLine(debugLogPath);
}

std::string Installer::getFailureReport() {
  if (!runFailed() || aborted.load()) return std::string();
  const bool uninstalling = actionLog || ownUninstallation;
  char name[kReportNameBuffer] = {};
  if (getFullName(name, sizeof name) != 0 || name[0] == '\0') {
    std::strcpy(name, "the product");
  }
  std::string text = std::string(uninstalling ? "The uninstallation of " : "The installation of ") +
                     name + " failed.";
  // Why: the run's reasons (an earlier version's failed removal first, when the installation did
  // not commit after it), else the lines of its report list.
  std::vector<std::string> reasons;
  if (!registered) reasons = earlierRemovalFailures;
  for (const std::string& reason : outcome.reasons()) reasons.push_back(reason);
  if (reasons.empty() && reportList) {
    for (int i = 0; i < reportList->count() && i < kReportLinesShown; ++i) {
      int size = 0;
      reportList->line(i, nullptr, &size);
      std::string line(static_cast<size_t>(size) + 1, '\0');
      size += 1;
      if (reportList->line(i, &line[0], &size) == 1) reasons.push_back(line.c_str());
    }
  }
  if (!reasons.empty()) text += "\n";
  for (const std::string& reason : reasons) text += "\n" + sentence(reason);
  // What became of the product, and what to do next.
  text += "\n";
  if (uninstalling) {
    text += uninstallReplayFailed
                ? std::string("\n") + name +
                      " stays installed. Remove the cause, then uninstall it again."
                : std::string("\nRemove the cause, then uninstall it again.");
  } else if (revertFailed) {
    text +=
        "\nIts changes could not all be taken back. Remove the cause, then run the installer "
        "again: it takes back the rest first.";
  } else if (revertDone || !copyStepStarted) {
    text +=
        "\nNothing of it stays on this computer. Remove the cause, then run the installer again.";
  } else {
    text += "\nRemove the cause, then run the installer again.";
  }
  if (!debugLogPath.empty()) text += "\nThe debug log is " + debugLogPath + ".";
  return text;
}

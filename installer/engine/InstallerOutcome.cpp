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
#include "engine/InstallerUI.h"

namespace {

// The product's full name is read into this many bytes.
constexpr int kReportNameBuffer = 512;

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

std::string Installer::reportFailedChange(InstallerUI* ui, const std::string& line,
                                          const std::string& failure, const std::string& reason,
                                          bool flush) {
  const std::string why = reason.empty() ? std::string() : ": " + reason;
  const std::string shown = line + why;
  if (ui) {
    ui->pumpEventsNow();
    ui->addLogLine(shown.c_str(), flush);
  }
  if (reportList) reportList->addLine(shown.c_str());
  if (!failure.empty()) logFailure("ERROR: %s%s", failure.c_str(), why.c_str());
  return shown;
}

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

RunOutcome Installer::failureReasons() {
  RunOutcome whole;
  // The removal of the earlier versions failed first, when the installation did not commit after
  // it (then it was a warning).
  if (!registered) {
    for (const std::string& reason : earlierRemovalFailures) whole.fail(reason.c_str());
  }
  for (const std::string& reason : outcome.reasons()) whole.fail(reason.c_str());
  whole.countMore(outcome.unkept());
  // A failure that kept no reason of its own is told by what its report list holds, or at least
  // as a failure; a cancelled run tells what became of it instead.
  if (whole.reasons().empty() && !aborted.load()) {
    for (int i = 0; reportList && i < reportList->count(); ++i) {
      int size = 0;
      reportList->line(i, nullptr, &size);
      std::string line(static_cast<size_t>(size) + 1, '\0');
      size += 1;
      if (reportList->line(i, &line[0], &size) == 1) whole.fail(line.c_str());
    }
    if (whole.reasons().empty()) {
      whole.fail(actionLog || ownUninstallation ? "A step of the uninstallation failed"
                                                : "A step of the installation failed");
    }
  }
  return whole;
}

std::vector<std::string> Installer::getFailureLines() {
  std::vector<std::string> lines;
  if (!runFailed() || aborted.load()) return lines;
  const RunOutcome reasons = failureReasons();
  lines = reasons.reasons();
  if (reasons.unkept() > 0) lines.push_back("And " + std::to_string(reasons.unkept()) + " more");
  return lines;
}

std::string Installer::getFailureSummary() {
  if (!runFailed()) return std::string();
  const RunOutcome reasons = failureReasons();
  if (registered) {
    // The installation committed all the same (a failed step kept by -ignoreErrors=1): the line
    // says that the product stays.
    char name[kReportNameBuffer] = {};
    if (getFullName(name, sizeof name) != 0 || name[0] == '\0') std::strcpy(name, "The product");
    return reasons.summaryLine(debugLogPath, std::string(name) +
                                                 " stays installed and registered without what "
                                                 "failed");
  }
  return reasons.summaryLine(debugLogPath);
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
  // Why: every reason, or their count (failureReasons).
  const RunOutcome reasons = failureReasons();
  if (!reasons.reasons().empty()) text += "\n";
  for (const std::string& reason : reasons.reasons()) text += "\n" + sentence(reason);
  if (reasons.unkept() > 0) text += "\nAnd " + std::to_string(reasons.unkept()) + " more.";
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

// The search for the action logs of earlier installations that the registry does not know: the
// product's own install log and the logs of its legacy applications.
#include <string>

#include "engine/Installer.h"
#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"

namespace {

// Finds action logs of earlier installations on disk by expanding the paths the script gives, and
// collects pairs of name and cleaned path in previousInstallLogs. It relies on
// checkPreviousInstallations having set previousInstallState and legacyInstallCount, and may
// itself move the state to 2. The variables in the paths need their values by then, so
// Installer::run calls this after loadDefaultValues.
const char* const kOwnLogPath = "/QuillGroupInstallation/Installation/Uninstall/InstallLogFile";
const char* const kLegacyLogPath =
    "/QuillGroupInstallation/Installation/Uninstall/LegacyInstallLogFile";

}  // namespace

// True means state 2, a product known by its log alone; a registered product (state 1) gives
// false, whatever legacy logs turn up. An uninstallation leaves the list and the counts untouched.
bool Installer::detectPreviousInstallLogs(bool uninstall) {
  if (uninstall) return false;
  previousInstallLogs.clear();

  if (previousInstallState != 1) {
    const int e = script.findPath(kOwnLogPath, -1);
    if (e < 0) {
      logDebug("ERROR: Installation does not have specified uninstall log file!");
    } else {
      char path[TUtils::kPathBufferSize] = {};
      expandVariables(script.elementAt(e).text, path, sizeof path, false);
      if (path[0] && TUtils::fileExists(path)) {
        previousInstallState = 2;
        char fullName[512] = {};
        getFullName(fullName, sizeof fullName);
        char cleaned[TUtils::kPathBufferSize] = {};
        // Cleaning works on a copy, so that the warning below still shows the path as it was
        // expanded.
        copyCut(cleaned, path, sizeof cleaned);
        TUtils::cleanPath(cleaned);
        previousInstallLogs.append(StringPair(fullName, cleaned));
        logDebug(
            "WARNING: Previous installation log detected with no previous installation in "
            "registry (%s)",
            path);
      }
    }
  }

  legacyLogCount = 0;
  for (int e = script.findPath(kLegacyLogPath, -1); e >= 0;
       e = script.findPath(kLegacyLogPath, e)) {
    const char* appName = script.getAttribute(e, "AppName");
    if (!appName) {
      logDebug("WARNING: No Application name specified to a legacy application!");
      continue;
    }
    char path[TUtils::kPathBufferSize] = {};
    expandVariables(script.elementAt(e).text, path, sizeof path, false);
    if (!path[0] || !TUtils::fileExists(path)) continue;
    ++legacyLogCount;
    TUtils::cleanPath(path);
    previousInstallLogs.append(StringPair(appName, path));
  }
  // Two logs on disk with one registered application give 2 > 1: this is logged, and both logs
  // stay in the list.
  if (legacyLogCount > legacyInstallCount) {
    logDebug(
        "WARNING: Count of legacy installation log files is more than detected from registry "
        "(%d > %d)",
        legacyLogCount, legacyInstallCount);
  }
  return previousInstallState == 2;
}

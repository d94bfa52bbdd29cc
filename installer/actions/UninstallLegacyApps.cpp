// Removing earlier installations of the product and the legacy applications it replaces, before
// the copy step (Wini::uninstallLegacyApps).
#include <string>
#include <utility>
#include <vector>

#include "actions/wini/Wini.h"
#include "engine/InstallerError.h"
#include "engine/TextCut.h"
#include "tutils/FileSystem.h"
#include "tutils/NumberText.h"
#include "tutils/PathText.h"

namespace {

const char kLegacyPath[] = "/QuillGroupInstallation/ProductDesc/LegacyApplication";
constexpr int kNameMax = 511;
constexpr int kValueBuffer = TUtils::kPathBufferSize;

}  // namespace

int Wini::uninstallLegacyApps(InstallerUI* ui) {
  legacyAppsDone = 1;
  const NameText& control = controlVariableNames[kRoleShouldUninstall];
  char value[kValueBuffer] = {};
  int shouldUninstall = 0;
  if (control.empty() || getVariable(control, value, sizeof value) == -1 ||
      !TUtils::parseInt(&shouldUninstall, value) || shouldUninstall == 0) {
    return 0;
  }

  // The legacy applications in document order, then the product itself.
  std::vector<std::pair<std::string, bool>> names;
  for (int e = script.findPath(kLegacyPath, -1); e >= 0; e = script.findPath(kLegacyPath, e)) {
    const char* text = script.elementAt(e).text;
    if (text && *text) names.emplace_back(cutText(text, kNameMax), true);
  }
  char fullName[kFullNameBuffer] = {};
  if (getFullName(fullName, sizeof fullName) != 0) {
    throw InstallerError("ERROR: Could not obtain Application name");
  }
  names.emplace_back(fullName, false);

  bool anyFailed = false;
  for (const auto& [name, legacy] : names) {
    if (!isAppInstalled(name.c_str(), 0)) {
      if (!legacy) break;
      continue;
    }
    if (uninstallOtherProduct(ui, name.c_str(), nullptr, !legacy) != 0) anyFailed = true;
    if (!legacy) break;
    removeUninstallEntry(name.c_str());
  }

  if (previousInstallState == 2 || legacyLogCount > legacyInstallCount) {
    for (const TUtils::StringPair& pair : previousInstallLogs) {
      const char* name = pair.first.isNull() ? "" : pair.first.text();
      const char* logPath = pair.second.isNull() ? "" : pair.second.text();
      if (!*logPath || !TUtils::fileExists(logPath)) continue;
      // A log that no registration vouches for is not replayed: nothing tells that it is an
      // account of what an installation made. It is left, and the new log may take its place.
      if (!registeredLogFault(name, logPath).empty()) {
        logDebug(
            "WARNING: The log %s is not uninstalled: no installed product is registered with "
            "it",
            logPath);
        continue;
      }
      if (uninstallOtherProduct(ui, name, logPath, false) != 0) anyFailed = true;
      logDebug("WARNING: Uninstalling previous installation using fallback logic : %s (%s)", name,
               logPath);
    }
  }

  if (anyFailed) setControlVariable(kRoleUninstallError, "1");
  return anyFailed ? 1 : 0;
}

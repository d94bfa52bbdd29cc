// The registry search for earlier installations at start-up: the product itself, its legacy
// applications (LegacyApplication) and foreign products it replaces (ExternalLegacyApplication).
#include <string>

#include "engine/Installer.h"
#include "engine/ScriptWords.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"

namespace {

// Looks for earlier products among the installed applications and passes the answers on through
// counts, previousInstallState and control variables. checkPreviousInstallations covers the
// product and its legacy applications, and detectPreviousInstallLogs later builds on its results.
// checkExternalLegacyApps keeps a separate count and can also match by substring and publisher.
const char* const kLegacyPath = "/QuillGroupInstallation/ProductDesc/LegacyApplication";
const char* const kExternalLegacyPath =
    "/QuillGroupInstallation/ProductDesc/ExternalLegacyApplication";

}  // namespace

int Installer::checkPreviousInstallations(InstallerUI*, bool uninstall) {
  if (uninstall) return 0;
  previousInstallState = 0;
  legacyInstallCount = 0;

  for (int e = script.findPath(kLegacyPath, -1); e >= 0; e = script.findPath(kLegacyPath, e)) {
    const char* text = script.elementAt(e).text;
    if (!text) continue;
    // 510 is also the most that getFullName leaves in a 512-byte buffer (512 - 2), so legacy names
    // and the product's own name have the same limit.
    const std::string name = cutText(text, 510);
    if (isAppInstalled(name.c_str(), 0)) {
      ++legacyInstallCount;
      logDebug("Found installed legacy app: \"%s\"", name.c_str());
    }
  }

  char fullName[512] = {};
  // Without a Fullname both control variables below stay unset, but legacyInstallCount keeps what
  // the loop found; run goes by that count and not by the return value.
  if (getFullName(fullName, sizeof fullName) != 0) return -1;
  if (isAppInstalled(fullName, 0)) previousInstallState = 1;

  if (legacyInstallCount > 0) setControlVariable(kRoleLegacyInstallation, "1");
  if (previousInstallState != 0) setControlVariable(kRolePreviousInstallation, "1");
  return previousInstallState == 1 ? 1 : 0;
}

int Installer::checkExternalLegacyApps() {
  int count = 0;
  for (int e = script.findPath(kExternalLegacyPath, -1); e >= 0;
       e = script.findPath(kExternalLegacyPath, e)) {
    const char* name = script.elementAt(e).text;
    int view32 = 0;
    bool substring = false;
    for (const std::string& word : splitWordList(script.getAttribute(e, "Details"))) {
      if (TUtils::equalsIgnoreCase(word.c_str(), "x86")) view32 = 1;
      if (TUtils::equalsIgnoreCase(word.c_str(), "substring")) substring = true;
    }
    if (!substring) {
      if (isAppInstalled(name, view32)) ++count;
    } else {
      // The call needs a list to fill, but only the returned number is used. One element can add
      // several here, while an exact match adds at most one.
      PArray<TUtils::CharString> found(100);
      count += findInstalledApps(&found, name, script.getAttribute(e, "Publisher"), view32);
    }
  }
  externalLegacyCount = count;

  if (count > 0) {
    // setControlVariable would only return -1 for a role without a name, so the name is tested
    // first to get the warning logged.
    if (!controlVariableNames[kRoleExternalLegacyInstallation].empty()) {
      setControlVariable(kRoleExternalLegacyInstallation, "1");
      logDebug("Found %d external legacy installations.", count);
    } else {
      logDebug(
          "WARNING: External legacy installation variable is not specified and installations "
          "were found!");
    }
  }
  return count;
}

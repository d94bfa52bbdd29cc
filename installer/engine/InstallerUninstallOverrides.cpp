// Handing variables to the engine that uninstalls another product: the script's UninstallOverrides,
// and the report list the second engine shares.
#include <string>

#include "engine/Installer.h"
#include "engine/ReportList.h"
#include "engine/ScriptWords.h"
#include "tutils/AsciiChars.h"
#include "tutils/PathText.h"

namespace {

const char* const kOverridesPath = "QuillGroupInstallation/Installation/UninstallOverrides";

// True when one of the ";" entries of the list equals the name, ASCII case ignored.
bool listNames(const char* list, const char* name) {
  for (const std::string& entry : splitWordList(list)) {
    if (TUtils::equalsIgnoreCase(entry.c_str(), name)) return true;
  }
  return false;
}

}  // namespace

// Hands values of this engine's variables to other, as the script's entries direct. The conditions
// and the source values come from this engine, not from other.
void Installer::applyUninstallOverrides(Installer* other, const char* appName) {
  if (!other) return;
  // Passing the last match back in continues the search behind it, so several sections apply in
  // turn and a later one can set the same target again.
  for (int e = script.findPath(kOverridesPath, -1); e >= 0;
       e = script.findPath(kOverridesPath, e)) {
    if (!evaluateCondition(script.getAttribute(e, "Condition"))) continue;
    PList<int> children(16);
    script.getChildren(e, children);
    for (int i = 0; i < children.count(); ++i) {
      const int child = children.at(i);
      if (!evaluateCondition(script.getAttribute(child, "Condition"))) continue;
      const char* appList = script.getAttribute(child, "AppList");
      // An entry without AppList applies whatever the product; a null appName skips the filter, so
      // listed entries apply too.
      if (appList && appName && !listNames(appList, appName)) continue;
      const PXMLElement& element = script.elementAt(child);
      if (!element.name || !TUtils::equalsIgnoreCase(element.name, "Variable")) continue;
      const char* target = element.text;
      const char* from = script.getAttribute(child, "From");
      // Without From the variable keeps its name on both sides.
      if (!from) from = target;
      if (!target || !from) continue;
      char value[TUtils::kPathBufferSize] = {};
      const int found = getVariable(from, value, sizeof value);
      // A negative result leaves other untouched; its value only selects the warning.
      if (found >= 0) {
        other->setVariable(target, value);
      } else if (found == -1) {
        logDebug("WARNING: Trying to override uninstall variable with nonexisting variable name %s",
                 from);
      } else {
        logDebug("WARNING: Trying to override uninstall variable with a predefined one %s", from);
      }
    }
  }
}

void Installer::setReportList(ReportList* list) {
  // When the owned list itself is passed in, it must not be freed, or reportList would dangle.
  if (list != ownedReportList.get()) ownedReportList.reset();
  reportList = list;
  ownsReportList = 0;
}

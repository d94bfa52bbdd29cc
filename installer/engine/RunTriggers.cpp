// runTriggers: the triggers of a dialog or sub-dialog whose moments meet the mask and whose
// condition holds, in declaration order. Their failures are warnings; they never stop navigation.
// An error thrown by a trigger's script actions is caught as a failed step (Installer::runGuarded).
#include <vector>

#include "engine/Installer.h"
#include "tutils/FileSystem.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"

namespace {

constexpr int kChangeBuffer = 1024;
constexpr int kDebugBuffer = 2048;

}  // namespace

void Installer::runTriggers(InstallerUI* ui, unsigned momentMask, int dialog, int subDialog) {
  if (dialog < 0 || dialog >= dialogs.count()) return;
  if (subDialog >= dialogs.at(dialog).subDialogs.count()) return;

  // The count is read again after each trigger; the record is looked up anew, so nothing a trigger
  // does can leave a stale reference.
  for (int i = 0;; ++i) {
    DialogSpec* record = getDialog(dialog, subDialog);
    if (!record || i >= record->triggers.count()) return;
    const TriggerSpec trigger = record->triggers.at(i);
    if (!(trigger.evaluateOn & momentMask) || !holds(trigger.condition)) continue;

    switch (trigger.type) {
      case kTriggerVarChange: {
        std::vector<char> value(kChangeBuffer, '\0');
        expandVariables(trigger.value, value.data(), kChangeBuffer, false);
        setVariable(trigger.variable, value.data());
        break;
      }
      case kTriggerRunActions:
        // Script actions fail as the copy step does: reported, the run marked as failed, and the
        // walk goes on to the script's revert and failure dialogs.
        if (runGuarded(ui, [&]() { runActions(ui, trigger.value); })) {
          markStepFailed(ui, static_cast<bool>(actionLog));
        }
        break;
      case kTriggerVarReset:
        if (resetVariable(trigger.variable, 1) != 0) {
          logDebug("WARNING: Trying to reset non-existent variable: %s", trigger.variable.c_str());
        }
        break;
      case kTriggerVarRecalculation: {
        const int index = getVariable(trigger.variable, nullptr, 0);
        recalculateVariables(index >= 0 ? index : -1);
        break;
      }
      case kTriggerFileCheck: {
        std::vector<char> path(TUtils::kPathBufferSize, '\0');
        expandVariables(trigger.value, path.data(), TUtils::kPathBufferSize, false);
        TUtils::cleanPath(path.data());
        if (TUtils::fileExists(path.data())) {
          setVariable(trigger.variable, path.data());
        } else if (resetVariable(trigger.variable, 2) != 0) {
          logDebug("WARNING: Trying to reset non-existent variable: %s", trigger.variable.c_str());
        }
        break;
      }
      case kTriggerDebugExpression: {
        if (!debugLog) break;
        std::vector<char> value(kDebugBuffer, '\0');
        if (expandVariables(trigger.value, value.data(), kDebugBuffer, false) == 0) {
          logDebug("WARNING: Empty debug trigger in dialog (%d, %d)", dialog, subDialog);
        } else {
          logDebug("DEBUG: Dlg (%d, %d) trigger expanded value: %s", dialog, subDialog,
                   value.data());
        }
        break;
      }
      default:
        logDebug("WARNING: Unrecognized trigger type (%d)", trigger.type);
        break;
    }
  }
}

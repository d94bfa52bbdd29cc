// evaluateDialogCondition: the run-time condition of the page shown, as the front ends poll it.
#include "engine/Installer.h"

int Installer::evaluateDialogCondition(InstallerUI* ui) {
  DialogSpec* target = getDialog(currentDialog, -1);
  if (!target) return 0;
  if (subPageCount(currentDialog) > 0) {
    target = currentSubDialog >= 0 ? getDialog(currentDialog, currentSubDialog) : nullptr;
    if (!target) return 0;
  }
  DlgCondition* condition = target->conditionRef.get();
  if (!condition) return 2;
  const int result = condition->evaluate(this, ui) ? 1 : 0;
  setControlVariable(kRoleDlgCondition, result ? "1" : "0");
  return result;
}

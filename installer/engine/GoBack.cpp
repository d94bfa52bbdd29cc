// goBack: the backward walk. Dialogs and sub-dialogs whose Condition is false are passed over
// without counting a step (a dialog with sub-dialogs together with all of them); run-time
// conditions, Finish flags and activation results play no part. Each sub-dialog stepped back from
// has its task marked unreached again.
#include "engine/Installer.h"

int Installer::goBack(InstallerUI* ui, int steps) {
  if (!ui) return -1;
  if (steps <= 0) return 0;

  auto fail = [this]() {
    logDebug("ERROR: Bad dialog back shifting. Current dialog: %d, current subdialog: %d",
             currentDialog, currentSubDialog);
    errorFlag = 1;
    finished = 1;
    return 0;
  };

  int n = steps;
  int j = currentDialog;
  int b = currentSubDialog;
  if (j < 0 || j >= dialogs.count()) return fail();
  for (;;) {
    const int ownPages = subPageCount(j);
    if (ownPages > 0) {
      if (b < 0 || b >= ownPages) return fail();
      if (b > 0) {
        setTaskState(ui, j, taskIndexOf(j, b), kTaskUnreached);
        --b;
        if (!holds(dialogs.at(j).subDialogs.at(b).condition)) continue;
        if (--n == 0) {
          goToSubDialog(j, b, ui);
          return 0;
        }
        continue;
      }
    }
    --j;
    if (j < 0) return fail();
    const int subPages = subPageCount(j);
    b = subPages - 1;
    if (!holds(dialogs.at(j).condition)) {
      // Passed over whole, its sub-dialogs with it.
      b = 0;
      continue;
    }
    if (subPages > 0 && !holds(dialogs.at(j).subDialogs.at(b).condition)) continue;
    if (--n == 0) {
      goToDialog(j, ui);
      if (subPages > 0) goToSubDialog(j, b, ui);
      return 0;
    }
  }
}

// Leaving the page shown and entering another: goToDialog and goToSubDialog, and the small helpers
// that every navigation step shares.
//
// The front end is told in a fixed order: the retained elements of the page being left, its fields
// stored (for a dialog: then its task list and sub-dialog part dropped), the End triggers of the
// position being left, the new position, its Start triggers, (for a sub-dialog: its task marked
// current,) the page left and the new page shown; then the new record is activated.
#include "engine/Installer.h"
#include "engine/InstallerUI.h"

bool Installer::holds(const char* condition) { return evaluateCondition(condition) != 0; }

int Installer::subPageCount(int dialog) {
  DialogSpec* record = getDialog(dialog, -1);
  return record && record->hasSubDialogs() ? record->subDialogs.count() : 0;
}

int Installer::taskIndexOf(int dialog, int subDialog) {
  DialogSpec* sub = subDialog >= 0 ? getDialog(dialog, subDialog) : nullptr;
  if (!sub) return -1;
  return sub->taskIndex >= 0 ? sub->taskIndex : subDialog;
}

namespace {

void retainElements(const DialogSpec* record, InstallerUI* ui) {
  if (!record) return;
  for (const char* name : record->retain) ui->retainElement(name);
}

}  // namespace

int Installer::goToDialog(int dialog, InstallerUI* ui) {
  if (dialog < 0 || dialog >= dialogs.count() || !ui) return -1;
  retainElements(getDialog(currentDialog, currentSubDialog), ui);
  ui->storeDialogFields(currentDialog);
  ui->clearTasks();
  ui->closeSubDialog();
  runTriggers(ui, kTriggerEnd, currentDialog, currentSubDialog);
  currentDialog = dialog;
  currentSubDialog = -1;
  runTriggers(ui, kTriggerStart, dialog, -1);
  ui->leaveDialog(dialog);
  ui->showDialog(dialog);
  return activateDialog(dialog, -1, ui, dialogs.at(dialog));
}

int Installer::goToSubDialog(int dialog, int subDialog, InstallerUI* ui) {
  if (dialog < 0 || dialog >= dialogs.count() || subDialog < 0 || !ui) return -1;
  // An index beyond the sub-dialogs would leave the position on a record that does not exist.
  if (subDialog >= dialogs.at(dialog).subDialogs.count()) {
    logDebug("ERROR: Dialog %d has no sub-dialog %d", dialog, subDialog);
    return -1;
  }
  retainElements(getDialog(currentDialog, currentSubDialog), ui);
  ui->storeSubDialogFields(currentDialog, currentSubDialog);
  runTriggers(ui, kTriggerEnd, currentDialog, currentSubDialog);
  currentDialog = dialog;
  currentSubDialog = subDialog;
  runTriggers(ui, kTriggerStart, dialog, subDialog);
  setTaskState(ui, dialog, taskIndexOf(dialog, subDialog), kTaskCurrent);
  ui->leaveSubDialog(dialog, subDialog);
  ui->showSubDialog(dialog, subDialog);
  return activateDialog(dialog, subDialog, ui, dialogs.at(dialog).subDialogs.at(subDialog));
}

// goNext: the forward walk through the dialogs and sub-dialogs.
//
// The walk moves a candidate position (j, b) forward and enters it through goToDialog or
// goToSubDialog. Dialogs and sub-dialogs whose Condition is false are passed over without counting
// a step, and a dialog with sub-dialogs whose Condition is false is passed over with all of them
// (its sub-dialogs are the steps it guards: a declined licence must copy and register nothing); a
// dialog whose activation asks to be passed over (AutoNext, PostInstall) adds a step, and so does a
// run-time condition that already holds, so such dialogs are passed in the same call.
#include <climits>

#include "engine/Installer.h"

namespace {

// True when the record holds a run-time condition that is not met.
bool runtimeConditionFails(const DialogSpec* record, Installer* engine, InstallerUI* ui) {
  DlgCondition* condition = record ? record->conditionRef.get() : nullptr;
  return condition && condition->evaluate(engine, ui) == 0;
}

bool isStrong(const DialogSpec* record) { return !(record->flags & kDialogWeakCondition); }

// Adds without running past the int range.
int addSteps(int n, int more) {
  if (more > 0 && n > INT_MAX - more) return INT_MAX;
  if (more < 0 && n < INT_MIN - more) return INT_MIN;
  return n + more;
}

}  // namespace

int Installer::goNext(InstallerUI* ui, int steps) {
  if (!ui) return -1;
  // A cancelled run goes nowhere: the work of later dialogs (registration among them) must not
  // run after the user cancelled during an earlier one.
  if (aborted.load()) return 0;

  // Leaving a Finish dialog (or a Finish sub-dialog) ends the run.
  auto onFinish = [this]() {
    const DialogSpec* dialog = getDialog(currentDialog, -1);
    if (!dialog) return false;
    if (dialog->flags & kDialogFinish) return true;
    if (subPageCount(currentDialog) > 0 && currentSubDialog >= 0) {
      const DialogSpec* sub = getDialog(currentDialog, currentSubDialog);
      return sub && (sub->flags & kDialogFinish);
    }
    return false;
  };
  if (onFinish()) {
    finished = 1;
    return 0;
  }

  // A strong run-time condition that fails holds the user: the dialog is entered again (which
  // stops the programs again or tests the products again) and tested once more. A weak one is
  // tested too (the test keeps the page's list of programs up to date) but lets the user go on.
  const DialogSpec* current = getDialog(currentDialog, -1);
  if (current && runtimeConditionFails(current, this, ui) && isStrong(current)) {
    goToDialog(currentDialog, ui);
    if (runtimeConditionFails(getDialog(currentDialog, -1), this, ui)) return -1;
  }
  if (subPageCount(currentDialog) > 0 && currentSubDialog >= 0) {
    const DialogSpec* sub = getDialog(currentDialog, currentSubDialog);
    if (sub && runtimeConditionFails(sub, this, ui) && isStrong(sub)) {
      goToSubDialog(currentDialog, currentSubDialog, ui);
      if (runtimeConditionFails(getDialog(currentDialog, currentSubDialog), this, ui)) return -1;
    }
  }
  if (steps < 1) return 0;

  int n = steps;
  int j = currentDialog;
  int b = currentSubDialog;
  const int count = dialogs.count();
  for (;;) {
    if (finished || aborted.load()) return 0;
    const int subPages = j >= 0 && j < count ? subPageCount(j) : 0;
    if (j >= count || (subPages > 0 && b >= subPages)) {
      logDebug("ERROR: Bad dialog next shifting. Current dialog: %d, current subdialog: %d",
               currentDialog, currentSubDialog);
      errorFlag = 1;
      finished = 1;
      return 0;
    }
    if (onFinish()) {
      finished = 1;
      return 0;
    }

    if (subPages == 0 || b == subPages - 1) {
      ++j;
      b = 0;
      if (j == count) continue;  // reported as a bad shift above
      if (!holds(dialogs.at(j).condition)) {
        // A dialog whose condition is false is passed over whole: none of its sub-dialogs runs
        // (the next pass goes on after its last one).
        b = subPageCount(j) > 0 ? subPageCount(j) - 1 : 0;
        continue;
      }
      n = addSteps(n, goToDialog(j, ui));
      // A run that ended while the dialog was entered (its answers refused, or cancelled) enters
      // none of its sub-dialogs.
      if (finished || aborted.load()) return 0;
      if (subPageCount(j) > 0) n = addSteps(n, goToSubDialog(j, 0, ui));
    } else {
      ++b;
      if (!holds(dialogs.at(j).subDialogs.at(b).condition)) continue;
      const int leftTask = taskIndexOf(currentDialog, currentSubDialog);
      setTaskState(ui, currentDialog, leftTask, errorFlag ? kTaskDoneWithErrors : kTaskDone);
      n = addSteps(n, goToSubDialog(j, b, ui));
    }

    // A run-time condition that fails keeps the user here; one that holds passes the dialog over.
    const DialogSpec* entered = getDialog(j, -1);
    if (entered->conditionRef.get()) {
      if (runtimeConditionFails(entered, this, ui)) return 0;
      n = addSteps(n, 1);
    }
    if (subPageCount(j) > 0) {
      const DialogSpec* sub = getDialog(j, b);
      if (sub && sub->conditionRef.get()) {
        if (runtimeConditionFails(sub, this, ui)) return 0;
        n = addSteps(n, 1);
      }
    }
    n = addSteps(n, -1);
    if (n <= 0) return 0;
  }
}

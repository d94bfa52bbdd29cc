// What the front ends hand to the engine from a button: its Action (doButtonAction), its
// DialogShift (shiftDialog), a cancel request (requestCancel, which the console control handler's
// request reaches as well), and a cancel the user has confirmed already (cancelConfirmed).
// The script actions of a "Run:" action fail as a trigger's do: what they throw is caught as a
// failed step (Installer::runGuarded), and never reaches the front end's button handler.
//
// The graphical front end yields to its events while a dialog's work runs (the copy step, a revert,
// the registration), so a button can be taken up in the middle of that work. Such a button asks for
// nothing but a cancel or the help: leaving the page, or changing a variable the work reads, would
// run the next dialogs' work (the registration, the run's commit) inside the unfinished step.
#include <climits>
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/ScriptWords.h"
#include "engine/InstallerUI.h"

void Installer::doButtonAction(InstallerUI* ui, const char* action) {
  if (!action) return;
  if (beginsWithIgnoreCase(action, "Cancel")) {
    requestCancel(ui);
    return;
  }
  if (beginsWithIgnoreCase(action, "Help")) {
    showHelp(ui);
    return;
  }
  if (activationDepth > 0) {
    logDebug("WARNING: A button's action asked for while the dialog's work runs is ignored");
    return;
  }
  if (beginsWithIgnoreCase(action, "Run:")) {
    const char* tag = std::strchr(action, ':') + 1;
    if (*tag) {
      if (runGuarded(ui, [&]() { runActions(ui, tag); }))
        markStepFailed(ui, static_cast<bool>(actionLog));
    } else {
      logDebug("WARNING: Empty action tag in a button!");
    }
    return;
  }
  if (!std::strchr(action, ';')) {
    assignVariable(action);
    return;
  }
  for (const std::string& piece : splitWordList(action)) {
    if (!piece.empty()) assignVariable(piece.c_str());
  }
}

void Installer::shiftDialog(InstallerUI* ui, int steps) {
  if (activationDepth > 0) {
    logDebug("WARNING: A page change asked for while the dialog's work runs is ignored");
    return;
  }
  if (steps > 0) {
    goNext(ui, steps);
  } else if (steps < 0) {
    goBack(ui, steps == INT_MIN ? INT_MAX : -steps);
  }
}

int Installer::requestCancel(InstallerUI* ui) {
  if (!ui) return -1;
  if (ui->confirmCancel()) aborted = 1;
  return 0;
}

void Installer::cancelConfirmed() {
  if (finished || aborted.load()) return;
  const DialogSpec* dialog = getDialog(currentDialog, -1);
  const DialogSpec* sub =
      currentSubDialog >= 0 ? getDialog(currentDialog, currentSubDialog) : nullptr;
  const unsigned endPage = kDialogFinish | kDialogBadFinish;
  if ((dialog && (dialog->flags & endPage)) || (sub && (sub->flags & endPage))) {
    logDebug("The window was closed on the finish page");
    finished = 1;
    return;
  }
  logDebug("The installation was cancelled by the user");
  aborted = 1;
}

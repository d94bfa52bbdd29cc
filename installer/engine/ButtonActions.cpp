// What the front ends hand to the engine from a button: its Action (doButtonAction), its
// DialogShift (shiftDialog), and a cancel request (requestCancel, which the console control
// handler's request reaches as well).
#include <climits>
#include <cstring>
#include <string>

#include "engine/Installer.h"
#include "engine/ScriptWords.h"
#include "ui/InstallerUI.h"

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
  if (beginsWithIgnoreCase(action, "Run:")) {
    const char* tag = std::strchr(action, ':') + 1;
    if (*tag) {
      runActions(ui, tag);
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

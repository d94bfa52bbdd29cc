/*
 * Hands a line to a console front end's log and returns, or else prints it, after a message box
 * when a front end exists.
 */
#include "engine/TellLine.h"

#include <cstdio>

#include "tutils/TerminalPrint.h"
#include "engine/InstallerUI.h"

void tellLine(InstallerUI* ui, const std::string& line) {
  if (ui && !ui->isGraphical()) {
    ui->addLogLine(line.c_str(), true);
    return;
  }
  if (ui) ui->messageBox(line.c_str(), 1);
  TUtils::printfLaidOut("%s\n", line.c_str());
  std::fflush(stdout);
}

// Telling the user one line outside the pages of a run (a stopped run taken over, a kept run that
// still holds saved copies): on the console front end; in a message box of the graphical one
// (which shows it as its window comes, or as it ends when it never came) and on standard output;
// without a front end on standard output.
#pragma once

#include <string>

class InstallerUI;

void tellLine(InstallerUI* ui, const std::string& line);

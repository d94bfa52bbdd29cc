// Prints the dialog model the way the harness shows it: every dialog and sub-dialog with its
// fields, controls, buttons, triggers and tasks, their codes and colours, one record a line.
#pragma once

#include <ostream>
#include <string>

#include "engine/Installer.h"

// Colours print as -1 or 0x00BBGGRR; texts in double quotes with CR, LF, TAB, '"', '\' and other
// control bytes escaped; absent texts as null.
void printDialogs(std::ostream& out, Installer& engine);
// A colour as the printer shows it.
std::string colourText(int colour);

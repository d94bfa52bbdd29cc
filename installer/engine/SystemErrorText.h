// The system's reason for a failure, as the user reads it beside the installer's own words.
#pragma once

#include <string>

// The text of a system error number (plat::lastError), as the system words it, with its number:
// "The system cannot find the path specified (error 3)"; an unknown number gives "error N".
std::string systemErrorText(unsigned code);

// The text of the last system error of this thread (systemErrorText(plat::lastError())).
std::string lastSystemErrorText();

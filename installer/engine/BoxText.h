// The text of a message box from a line written for a log.
#pragma once

#include <string>

// The text without the "ERROR: " or "WARNING: " that begins a log line (a box says what it is by
// its icon and caption); null gives an empty text.
std::string boxText(const char* text);

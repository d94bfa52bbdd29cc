// The console of standard output: its size and printing with colour escape sequences.
//
// The colour sequences are those of the library's table (ESC "[0;31m" red, "[0;32m" green, "[0;33m"
// yellow, "[0;34m" cyan, "[1;34m" bright cyan, "[0;35m" magenta, "[0m" back to the colour the print
// began with). On a terminal they are shown with the terminal's own colour codes; when standard
// output is redirected the text is written without colour.
#pragma once

#include "tutils/FormatAttr.h"

namespace TUtils {

// Columns and rows of the terminal on standard output; false when standard output is no terminal
// (the values are then left alone).
bool getConsoleSize(int* width, int* height);
// The columns alone; 0 without a terminal.
int getConsoleWidth();

}  // namespace TUtils

// Writes the text to standard output; with the colour flag the sequences of the table set the
// colour, without it every sequence (ESC up to the next "m") is removed.
void tutils_cprint(int colour, const char* text);
// Formats first (any length), then prints like tutils_cprint.
void tutils_cprintf(int colour, const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);

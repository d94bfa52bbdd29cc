/*
 * Sends log text to standard error through printConsoleText; open and close do nothing.
 */
#include "tutils/PStdErrConsole.h"

#include <cstdio>

#include "tutils/PStdOutConsole.h"

int PStdErrConsole::open(const char*, int) { return 0; }

int PStdErrConsole::close() { return 0; }

void PStdErrConsole::write(const char* text, int length) { printConsoleText(stderr, text, length); }

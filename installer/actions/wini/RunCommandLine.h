// Running a Windows command line as a process (never through a shell: the line is split into the
// program and its arguments by the Windows rules).
#pragma once

#include "tutils/CharString.h"

class PConsole;

// Flag of runCommandLine: wait for the process and return its exit code.
const int kRunCommandWait = 2;

// The command line of a program and its arguments: the program in double quotes (unless quote is
// false), then, when args is given (and, with blankForEmpty false, not empty), one blank and the
// arguments.
TUtils::CharString programCommandLine(const char* program, const char* args, bool quote,
                                      bool blankForEmpty);

// Starts the command line with workDir (may be null) as its current folder. With kRunCommandWait:
// waits without limit and returns the exit code (-1 when the process did not start). Without it: 0
// when the process started, 1 when not. -1 for a null or empty command line.
int runCommandLine(const char* commandLine, const char* workDir, int flags);

// Runs the command line with workDir (may be null) as its current folder and collects everything
// it writes to its standard output into output, waiting for it to end: 0, or -1 when it could not
// be started ("ERROR: Failed to open process pipe with command line: %s" goes to log, may be null).
int runCommandCaptured(const char* commandLine, TUtils::CharString* output, const char* workDir,
                       PConsole* log);

// Running a program and reading its standard output as a C stream.
//
// The program is started directly, never through a command interpreter: a command line is split
// into its arguments by the Windows rules, so no text in it is interpreted as shell syntax.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Starts the command line's program and returns a stream of its standard output, or null when it
// cannot be started. Only reading modes ("r", "rb", "rt") are supported; the output is passed on
// byte for byte.
FILE* openCommandPipe(const char* commandLine, const char* mode);
// The same with the arguments given one by one (argv[0] names the program).
FILE* openCommandPipe(const std::vector<std::string>& argv, const char* mode);
// Closes a stream of openCommandPipe after waiting for its program; the program's exit status, -1
// for a stream that openCommandPipe did not return.
int closeCommandPipe(FILE* stream);

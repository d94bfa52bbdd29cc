// The terminal behind standard output: its size, whether there is one, unbuffered writes.
#pragma once

#include <cstddef>

namespace plat {

// Rows and columns of the terminal on standard output; false when standard output is no terminal.
bool terminalSize(int* columns, int* rows);

// The same for the terminal on standard error.
bool stderrTerminalSize(int* columns, int* rows);
bool stderrIsTerminal();

// True when standard output is a terminal.
bool stdoutIsTerminal();

// True when the standard-output descriptor is open.
bool stdoutIsOpen();

// Writes bytes to standard output unbuffered, repeating short writes; false on failure.
bool writeStdout(const char* data, size_t size);

}  // namespace plat

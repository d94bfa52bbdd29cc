// Log consoles on standard output and standard error.
#pragma once

#include <cstdio>

#include "tutils/PConsole.h"

// Prints at most length bytes of the text (stopping at a NUL) to the stream: the body of both
// standard-stream consoles.
void printConsoleText(FILE* stream, const char* text, int length);

class PStdOutConsole : public PConsole {
 public:
  int open(const char* name, int mode) override;
  int close() override;
  // Prints at most length bytes of the text (stopping at a NUL) to standard output.
  void write(const char* text, int length) override;
};

// A log console on standard error.
#pragma once

#include "tutils/PConsole.h"

class PStdErrConsole : public PConsole {
 public:
  int open(const char* name, int mode) override;
  int close() override;
  // Prints at most length bytes of the text (stopping at a NUL) to standard error.
  void write(const char* text, int length) override;
};

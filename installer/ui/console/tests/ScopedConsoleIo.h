// Standard input and output of this process replaced for one test: standard input reads the given
// text from a pipe (then ends, unless kept open for more), standard output goes to a file that the
// test reads back. Both come back, and the console's buffered input is forgotten, afterwards.
#pragma once

#include <string>

#include "plat/testing/ScopedTempFolder.h"

class ScopedConsoleIo {
 public:
  enum class Input { kEnds, kStaysOpen };

  explicit ScopedConsoleIo(const std::string& input, Input mode = Input::kEnds);
  ~ScopedConsoleIo();
  ScopedConsoleIo(const ScopedConsoleIo&) = delete;
  ScopedConsoleIo& operator=(const ScopedConsoleIo&) = delete;

  // Everything printed so far.
  std::string output();
  // More input (Input::kStaysOpen), and its end.
  void feed(const std::string& more);
  void endInput();

 private:
  plat::testing::ScopedTempFolder folder_;
  std::string outPath_;
  int savedIn_ = -1;
  int savedOut_ = -1;
  int inWrite_ = -1;
};

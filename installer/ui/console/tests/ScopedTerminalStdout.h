// Standard output of this process on a pseudo-terminal of a given size for one test: what the
// program prints reaches the terminal as on a user's screen, and the test reads it back.
#pragma once

#include <string>

class ScopedTerminalStdout {
 public:
  ScopedTerminalStdout(int columns, int rows);
  ~ScopedTerminalStdout();
  ScopedTerminalStdout(const ScopedTerminalStdout&) = delete;
  ScopedTerminalStdout& operator=(const ScopedTerminalStdout&) = delete;

  bool ok() const { return master_ >= 0; }
  void resize(int columns, int rows);
  // What the terminal received, its line ends turned back into line feeds.
  std::string output();

 private:
  int master_ = -1;
  int slave_ = -1;
  int saved_ = -1;
};

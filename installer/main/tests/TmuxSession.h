// A program run in a real terminal for a test: a private tmux server (its own socket) with one
// detached session of a given size, the whole output of the pane kept in a file, keys sent as a
// user types them, and waits for a text to appear (with a time-out that only ends a hung test).
#pragma once

#include <string>
#include <vector>

#include "plat/testing/ScopedTempFolder.h"

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in a terminal of columns x rows, with the given
  // environment entries ("NAME=value"). The command starts only after the pane's output is being
  // recorded. The terminal settings before and after the command are kept (stty -g), and its exit
  // status.
  TmuxSession(const std::string& command, int columns, int rows,
              const std::vector<std::string>& environment);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Types text (literally), then Enter when asked.
  void type(const std::string& text, bool enter = true);
  // Sends tmux key names ("C-c", "Enter").
  void keys(const std::string& names);
  // Resizes the terminal and waits until it reports its new size.
  void resize(int columns, int rows);

  // Everything the program wrote to the terminal so far (carriage returns removed).
  std::string output() const;
  // The visible screen.
  std::string screen() const;
  // Waits until the output holds `text` at least `count` times; false after the time-out.
  bool waitFor(const std::string& text, int count = 1) const;
  // Waits until the command has ended; false after the time-out.
  bool waitForEnd() const;

  // The command's exit status ("" while it runs) and the terminal settings around it.
  std::string exitStatus() const;
  std::string settingsBefore() const;
  std::string settingsAfter() const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::string run(std::vector<std::string> args) const;

  plat::testing::ScopedTempFolder folder_;
  std::string socket_;
  bool started_ = false;
};

// Occurrences of text in a string.
int countOf(const std::string& haystack, const std::string& text);

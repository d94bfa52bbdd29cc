// A program a test watches while it runs, to act at a point of its run: its standard input stays
// open (a console question waits for it) until the test closes it, its standard output and error
// are collected as they come, and the test sends it signals (SIGINT for CTRL-C, SIGTERM for the
// end of the session). A program still running when the object goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/testing/HostTool.h"

class ProgramUnderWay {
 public:
  // Starts argv[0] (a host path) with the remaining arguments.
  explicit ProgramUnderWay(const std::vector<std::string>& argv);
  ~ProgramUnderWay();
  ProgramUnderWay(const ProgramUnderWay&) = delete;
  ProgramUnderWay& operator=(const ProgramUnderWay&) = delete;

  bool started() const { return pid_ > 0; }
  // Collects the output until `done` holds or the program has ended and said everything, at most
  // timeoutMs (a time-out only ends a hung test); whether `done` holds.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000);
  // waitUntil the standard output holds the text.
  bool waitForOutput(const std::string& text, int timeoutMs = 120000);
  // Sends the program a signal; false when it has ended already.
  bool signal(int number);
  // Waits for the program's end (its input closed), at most timeoutMs, then kills it: the run as
  // runHostTool reports one.
  plat::testing::HostToolRun finish(int timeoutMs = 120000);
  // What the program wrote so far.
  const std::string& out() const { return run_.out; }
  const std::string& err() const { return run_.err; }

 private:
  // Reads what the outputs hold, waiting at most waitMs for something; reaps the program once
  // both outputs are closed.
  void collect(int waitMs);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool ended_ = false;
  plat::testing::HostToolRun run_;
};

// Runs a program of the host for a test (an independent reference such as xmllint or unrtf, or a
// terminal driver such as tmux): its standard input given, its standard output and error collected.
#pragma once

#include <string>
#include <vector>

namespace plat {
namespace testing {

struct HostToolRun {
  bool started = false;
  int exitCode = -1;  // the exit status; 128 + signal when a signal ended it; -1 when not waited
  std::string out;
  std::string err;
};

// Starts argv[0] (searched in PATH) with the remaining arguments, writes input to its standard
// input and closes it, and waits at most timeoutMs for it to end (then it is killed).
HostToolRun runHostTool(const std::vector<std::string>& argv, const std::string& input = "",
                        int timeoutMs = 60000);

// True when a program of that name is found in PATH.
bool hostToolExists(const std::string& name);

}  // namespace testing
}  // namespace plat

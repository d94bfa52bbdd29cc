// One ordered list of what the test doubles saw, for a test or the harness to print: the front
// end's calls ("ui: "), the fake engine's operating-system calls and steps ("os: "), dialog
// activations ("engine: ") and the debug log's lines ("log: ").
#pragma once

#include <string>
#include <vector>

struct CallTrace {
  std::vector<std::string> lines;

  void add(const std::string& line) { lines.push_back(line); }
  // The lines added since the last call.
  std::vector<std::string> takeNew() {
    std::vector<std::string> fresh(lines.begin() + static_cast<long>(taken_), lines.end());
    taken_ = lines.size();
    return fresh;
  }

 private:
  size_t taken_ = 0;
};

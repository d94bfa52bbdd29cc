// The lines of an action log's bytes by the reader's rule, found another way for its fuzzers: split
// at LF, a CR at a line's end dropped, a last line without its LF a line too.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> fuzzLogLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

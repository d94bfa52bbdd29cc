/*
 * Turns the text file named by an environment variable into a list of render steps. Each line is
 * matched by its keyword, split at blanks into its fixed words and a free message, and added in
 * file order. A line of another form empties the list and ends the reading, so the caller gets the
 * whole script or none of it.
 */
#include "RenderScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarnsdk {

namespace {

// The rest of the line after `count` blank-separated words ("" when there is none).
bool splitWords(const std::string& line, int count, std::vector<std::string>& words,
                std::string& rest) {
  size_t from = 0;
  words.clear();
  for (int i = 0; i < count; ++i) {
    size_t cut = line.find(' ', from);
    if (cut == std::string::npos) {
      // Only the last word may run to the end of the line: "log 2" gives an empty message, while
      // "progress 5" is refused for lack of a total.
      if (i + 1 < count || from >= line.size()) return false;
      words.push_back(line.substr(from));
      rest.clear();
      return true;
    }
    words.push_back(line.substr(from, cut - from));
    from = cut + 1;
  }
  rest = from <= line.size() ? line.substr(from) : std::string();
  return true;
}

bool toInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Anything after the digits refuses the word: "12" passes and "12x" does not.
  if (*end) return false;
  out = int(v);
  return true;
}

bool parseLine(const std::string& line, RenderStep& step) {
  std::vector<std::string> words;
  std::string rest;
  if (line == "image") {
    step.kind = RenderStep::Image;
    return true;
  }
  if (line.rfind("progress ", 0) == 0) {
    if (!splitWords(line, 3, words, rest)) return false;
    step.kind = RenderStep::Progress;
    step.text = rest;
    return toInt(words[1], step.first) && toInt(words[2], step.second);
  }
  if (line.rfind("log ", 0) == 0) {
    if (!splitWords(line, 2, words, rest)) return false;
    step.kind = RenderStep::Log;
    step.text = rest;
    return toInt(words[1], step.first);
  }
  if (line.rfind("wait ", 0) == 0 && line.size() > 5) {
    step.kind = RenderStep::Wait;
    step.text = line.substr(5);
    return true;
  }
  return false;
}

}  // namespace

bool readRenderScript(std::vector<RenderStep>& steps) {
  steps.clear();
  const char* path = std::getenv("TARNSDK_RENDER_SCRIPT");
  if (!path || !*path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened as binary, so a CRLF line still ends in a carriage return, with which
    // "image" would not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    RenderStep step;
    if (!parseLine(line, step)) {
      steps.clear();
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace tarnsdk

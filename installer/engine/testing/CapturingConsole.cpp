/*
 * Gathers all written text in one buffer and splits it at CR LF, so a line may arrive over several
 * writes and an unfinished tail is held back until its end comes.
 */
#include "engine/testing/CapturingConsole.h"

void CapturingConsole::write(const char* text, int length) {
  text_.append(text, static_cast<size_t>(length));
  if (!trace) {
    // Text written without a trace counts as passed on, so a trace set later doesn't receive it.
    traced_ = text_.size();
    return;
  }
  for (size_t end; (end = text_.find("\r\n", traced_)) != std::string::npos; traced_ = end + 2) {
    trace->add("log: " + text_.substr(traced_, end - traced_));
  }
}

std::vector<std::string> CapturingConsole::lines() const {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text_.find("\r\n", start)) != std::string::npos; start = end + 2) {
    out.push_back(text_.substr(start, end - start));
  }
  return out;
}

bool CapturingConsole::hasLineContaining(const std::string& text) const {
  for (const std::string& line : lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

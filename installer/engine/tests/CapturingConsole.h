// A log console for tests that keeps the lines written to it (without prefixes).
#pragma once

#include <string>
#include <vector>

#include "tutils/PConsole.h"

class CapturingConsole : public PConsole {
 public:
  CapturingConsole() { prefixFlags = 0; }

  void write(const char* text, int length) override;

  // The complete lines written so far, without their CR LF.
  std::vector<std::string> lines() const;
  // True when some line contains the text.
  bool hasLineContaining(const std::string& text) const;
  void clearLines() { text_.clear(); }

 private:
  std::string text_;
};

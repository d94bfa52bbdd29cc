// A log console for tests that keeps the lines written to it (without prefixes).
#pragma once

#include <string>
#include <vector>

#include "engine/testing/CallTrace.h"
#include "tutils/PConsole.h"

class CapturingConsole : public PConsole {
 public:
  CapturingConsole() { prefixFlags = 0; }

  void write(const char* text, int length) override;

  // The complete lines written so far, without their CR LF.
  std::vector<std::string> lines() const;
  // True when some line contains the text.
  bool hasLineContaining(const std::string& text) const;
  void clearLines() {
    text_.clear();
    traced_ = 0;
  }

  // When set, every complete line also goes there as "log: ...".
  CallTrace* trace = nullptr;

 private:
  std::string text_;
  size_t traced_ = 0;  // bytes of text_ already passed to the trace
};

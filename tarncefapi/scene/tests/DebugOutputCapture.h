// Collects the debugger output of the process while the object lives.
#pragma once

#include "plat/DebugOutput.h"

#include <mutex>
#include <string>

namespace TarnCef::testing {

class DebugOutputCapture {
 public:
  DebugOutputCapture() {
    plat::setDebugOutputCapture([this](std::string_view text) {
      std::lock_guard<std::mutex> guard(mutex_);
      text_.append(text);
    });
  }
  ~DebugOutputCapture() { plat::setDebugOutputCapture({}); }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::string text() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return text_;
  }

  // How often a text occurs in the output.
  size_t count(const std::string& needle) const {
    const std::string all = text();
    size_t n = 0;
    for (size_t at = all.find(needle); at != std::string::npos;
         at = all.find(needle, at + needle.size()))
      ++n;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace TarnCef::testing

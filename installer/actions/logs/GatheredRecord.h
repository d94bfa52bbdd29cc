// What a record's writer writes, gathered so that the record reaches the log in one write: the
// log's file is unbuffered, and each piece of each line would be a system call of its own (and a
// stop between two would leave a log cut inside a line). The record is written as the sink would
// write it (its prefixes and line counter).
#pragma once

#include <string>

#include "tutils/PConsole.h"

class GatheredRecord : public PConsole {
 public:
  explicit GatheredRecord(const PConsole& sink) {
    prefixFlags = sink.prefixFlags;
    lineCounter = sink.lineCounter;
    enabled = sink.enabled;
  }
  void write(const char* text, int length) override {
    if (length > 0) text_.append(text, static_cast<size_t>(length));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

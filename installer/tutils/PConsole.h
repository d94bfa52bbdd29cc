// Log consoles: sinks behind one printf-style log call.
//
// PConsole::logLine formats a message (cut to 1023 characters), puts the prefixes that the
// console's flags select in front of it (bit 1: the line counter as "%4i:  "; bit 2: the local time
// stamp
// "[%i/%s/%i|%02i:%02i:%02i]" and four spaces) and ends the line with CR LF. PConsole::logLineUncut
// writes the same line without cutting the message: records whose every character matters (file
// paths of the action log) are written through it.
#pragma once

#include <cstdarg>
#include <ctime>

#include "tutils/FormatAttr.h"

class PReadableConsole;

class PConsole {
 public:
  // Supplies the local time for the time-stamp prefix; false when it cannot be had.
  using TimeSource = bool (*)(std::tm* out);

  PConsole() = default;
  PConsole(const PConsole&) = delete;
  PConsole& operator=(const PConsole&) = delete;
  virtual ~PConsole();

  // 0 for success, otherwise an error code; the base returns -1.
  virtual int open(const char* name, int mode);
  // The base returns -1.
  virtual int close();
  // The base does nothing.
  virtual void clear();
  // Writes exactly length bytes.
  virtual void write(const char* text, int length) = 0;
  // The sink's readable interface; null in the base.
  virtual PReadableConsole* readable();

  // Prefix, message (at most 1023 characters) and CR LF, as three writes.
  void logLine(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  void logLineV(const char* format, va_list args);
  // Prefix, the whole message however long, and CR LF, as three writes.
  void logLineUncut(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  void logLineUncutV(const char* format, va_list args);
  // As logLine with "*** ALERT! " before the message (together at most 1023 characters).
  void logAlert(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  // Prefix and message joined into one text of at most 1023 characters, one write, no line end.
  void logPart(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  // Prefix and text joined into one text of at most 1023 characters, one write, no line end.
  void writeText(const char* text);
  // The prefix, then the text, as separate writes; no line end.
  void print(const char* text);
  // The prefix, the text, CR LF.
  void printLine(const char* text);
  // With prefix bit 1: the counter as "%i:  "; then the value as "%i". No line end.
  void printNumber(int value);
  void printNumberLine(int value);
  // One character, also while the console is disabled.
  void putChar(char c);
  // At most 1023 characters of the text to the debugger output, whatever the console's state.
  static void debugOutput(const char* text);

  // Where the time-stamp prefix takes the local time from (null: the clock).
  void setTimeSource(TimeSource source) { timeSource_ = source; }

  // Number printed by the line-number prefix; incremented after each use.
  int lineCounter = 0;
  // While false, every output call except putChar returns without writing.
  bool enabled = true;
  // Bit 1: line-number prefix; bit 2: time-stamp prefix.
  int prefixFlags = 3;

 private:
  // Builds the prefix into a buffer of kLogBufferSize bytes; returns its length.
  int buildPrefix(char* prefix);
  void writeLine(const char* prefix, int prefixLength, const char* message, int messageLength);

  TimeSource timeSource_ = nullptr;
};

// The prefix flags.
const int kPrefixLineNumber = 1;
const int kPrefixTimeStamp = 2;
// Bytes of the message and prefix buffers: a logged message keeps at most 1023 characters.
const int kLogBufferSize = 1024;
// Bytes of a time-stamp buffer.
const int kTimeStampBufferSize = 256;

namespace TUtils {

// The local time stamp "[2016/Oct/26|14:10:47]" of the current time (or of the source's time);
// an empty text when the local time cannot be had. Returns the length.
int formatTimeStamp(char* buffer, int size = kTimeStampBufferSize,
                    PConsole::TimeSource source = nullptr);

}  // namespace TUtils

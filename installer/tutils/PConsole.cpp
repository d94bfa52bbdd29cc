/*
 * Turns log calls into text and passes it to write, which the concrete console supplies. Most
 * methods format into stack buffers of kLogBufferSize, put the prefix from buildPrefix in front
 * and send the pieces on; a line takes three writes: prefix, message and line end. The line number
 * is shared state that moves on whenever a prefix uses it, so methods test enabled before building
 * one. The base versions of open, close and readable report that there is nothing to open or read
 * back.
 */
#include "tutils/PConsole.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/DebugOutput.h"
#include "tutils/BoundedText.h"
#include "tutils/DateText.h"

namespace {

bool clockLocalTime(std::tm* out) {
  std::time_t now = std::time(nullptr);
  // localtime_r fills the caller's record, so threads do not share a static result.
  return now != static_cast<std::time_t>(-1) && localtime_r(&now, out) != nullptr;
}

}  // namespace

namespace TUtils {

int formatTimeStamp(char* buffer, int size, PConsole::TimeSource source) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  std::tm t{};
  // The buffer was emptied above, so a failing time source leaves an empty text and the result 0.
  if (!(source ? source(&t) : clockLocalTime(&t))) return 0;
  // tm_year counts from 1900, so 124 prints as 2024; the day is not padded, while hour 9 prints as
  // 09.
  int n = formatText(buffer, size, "[%i/%s/%i|%02i:%02i:%02i]", t.tm_year + 1900,
                     monthAbbreviation(t.tm_mon), t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  // A negative result is replaced by the length of what the buffer holds.
  return n < 0 ? boundedLength(buffer, size) : n;
}

}  // namespace TUtils

PConsole::~PConsole() = default;

int PConsole::open(const char*, int) { return -1; }

int PConsole::close() { return -1; }

void PConsole::clear() {}

PReadableConsole* PConsole::readable() { return nullptr; }

int PConsole::buildPrefix(char* prefix) {
  prefix[0] = '\0';
  int len = 0;
  if (prefixFlags & kPrefixLineNumber) {
    TUtils::formatText(prefix, kLogBufferSize, "%4i:  ", lineCounter);
    ++lineCounter;
    len = TUtils::boundedLength(prefix, kLogBufferSize);
  }
  if (prefixFlags & kPrefixTimeStamp) {
    char stamp[kTimeStampBufferSize];
    TUtils::formatTimeStamp(stamp, sizeof stamp, timeSource_);
    TUtils::appendBounded(prefix, stamp, kLogBufferSize);
    TUtils::appendBounded(prefix, "    ", kLogBufferSize);
    len = TUtils::boundedLength(prefix, kLogBufferSize);
  }
  return len;
}

void PConsole::writeLine(const char* prefix, int prefixLength, const char* message,
                         int messageLength) {
  if (!enabled) return;
  write(prefix, prefixLength);
  write(message, messageLength);
  write("\r\n", 2);
}

void PConsole::logLineV(const char* format, va_list args) {
  if (!enabled) return;
  char message[kLogBufferSize];
  TUtils::formatTextV(message, sizeof message, format ? format : "", args);
  char prefix[kLogBufferSize];
  int prefixLength = buildPrefix(prefix);
  writeLine(prefix, prefixLength, message, TUtils::boundedLength(message, sizeof message));
}

void PConsole::logLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logLineV(format, args);
  va_end(args);
}

void PConsole::logLineUncutV(const char* format, va_list args) {
  if (!enabled) return;
  char small[kLogBufferSize];
  va_list again;
  // The first vsnprintf uses up args, so a second pass over the same arguments needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format ? format : "", args);
  std::vector<char> large;
  const char* message = small;
  if (n < 0) {
    small[0] = '\0';
    n = 0;
  } else if (n >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    message = large.data();
  }
  va_end(again);
  char prefix[kLogBufferSize];
  int prefixLength = buildPrefix(prefix);
  writeLine(prefix, prefixLength, message, n);
}

void PConsole::logLineUncut(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logLineUncutV(format, args);
  va_end(args);
}

void PConsole::logAlert(const char* format, ...) {
  if (!enabled) return;
  char formatted[kLogBufferSize];
  va_list args;
  va_start(args, format);
  TUtils::formatTextV(formatted, sizeof formatted, format ? format : "", args);
  va_end(args);
  char message[kLogBufferSize];
  TUtils::copyBounded(message, "*** ALERT! ", sizeof message);
  // The marker takes up part of the buffer, so a very long alert loses its tail here.
  TUtils::appendBounded(message, formatted, sizeof message);
  char prefix[kLogBufferSize];
  int prefixLength = buildPrefix(prefix);
  writeLine(prefix, prefixLength, message, TUtils::boundedLength(message, sizeof message));
}

void PConsole::logPart(const char* format, ...) {
  if (!enabled) return;
  char message[kLogBufferSize];
  va_list args;
  va_start(args, format);
  TUtils::formatTextV(message, sizeof message, format ? format : "", args);
  va_end(args);
  char text[kLogBufferSize];
  buildPrefix(text);
  // Prefix and message are joined to go out in a single write without a line end, and they share
  // one buffer's space.
  TUtils::appendBounded(text, message, sizeof text);
  if (enabled) write(text, TUtils::boundedLength(text, sizeof text));
}

void PConsole::writeText(const char* text) {
  if (!enabled) return;
  char line[kLogBufferSize];
  buildPrefix(line);
  TUtils::appendBounded(line, text ? text : "", sizeof line);
  write(line, TUtils::boundedLength(line, sizeof line));
}

void PConsole::print(const char* text) {
  if (!enabled) return;
  char prefix[kLogBufferSize];
  int prefixLength = buildPrefix(prefix);
  write(prefix, prefixLength);
  // The text goes out straight from the caller, so it is not cut to kLogBufferSize as in
  // writeText; a null text writes the prefix alone.
  if (text) write(text, static_cast<int>(std::strlen(text)));
}

void PConsole::printLine(const char* text) {
  if (!enabled) return;
  print(text);
  write("\r\n", 2);
}

void PConsole::printNumber(int value) {
  if (!enabled) return;
  char buffer[64];
  // Builds its own prefix: the number is not padded as in buildPrefix, and no time stamp is added.
  if (prefixFlags & kPrefixLineNumber) {
    int n = TUtils::formatText(buffer, sizeof buffer, "%i:  ", lineCounter);
    ++lineCounter;
    write(buffer, n);
  }
  int n = TUtils::formatText(buffer, sizeof buffer, "%i", value);
  write(buffer, n);
}

void PConsole::printNumberLine(int value) {
  if (!enabled) return;
  printNumber(value);
  write("\r\n", 2);
}

// Goes straight to write, so no prefix is built and the line number stays.
void PConsole::putChar(char c) { write(&c, 1); }

void PConsole::debugOutput(const char* text) {
  char copy[kLogBufferSize];
  // The copy turns null into an empty text and limits the length before the platform call; write
  // is not involved.
  TUtils::copyBounded(copy, text ? text : "", sizeof copy);
  plat::outputDebugString(copy);
}

// One named command-line parameter.
#pragma once

#include <cstdarg>
#include <string>

#include "tutils/FormatAttr.h"

namespace TUtils {

// Receives the messages of the typed parameter getters.
class MessageReporter {
 public:
  virtual ~MessageReporter() = default;
  void message(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  virtual void messageV(const char* format, va_list args) = 0;
};

struct Param {
  std::string name;
  std::string value;  // empty for a parameter given without a value

  Param() = default;
  Param(const char* n, const char* v) : name(n ? n : ""), value(v ? v : "") {}

  // True when the name matches, ASCII case ignored.
  bool nameIs(const char* n) const;
  // True for the values 0 and 1 only (stored in out); otherwise the reporter gets a message.
  bool getBool(int* out, MessageReporter* reporter = nullptr) const;
  // True when the whole value is a 32-bit integer (stored in out).
  bool getInt(int* out, MessageReporter* reporter = nullptr) const;
  // True when the whole value is a floating-point number (stored in out).
  bool getFloat(float* out, MessageReporter* reporter = nullptr) const;
  // When the name matches: copies at most size - 1 bytes of the value and a terminator (nothing for
  // a size of 0 or less) and returns true; otherwise false.
  bool copyValueIfNamed(const char* n, char* buffer, int size) const;
};

}  // namespace TUtils

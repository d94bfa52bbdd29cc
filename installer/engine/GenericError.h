// The base of the engine's exception types, InstallerError (ends the current operation) and
// NonFatalError (reported as a warning; the operation goes on).
//
// Errors are thrown by value and caught by reference as GenericError, so every subclass is caught;
// a place that needs to tell the subclasses apart catches the subclass first.
#pragma once

#include <cstdarg>
#include <string>

#include "tutils/FormatAttr.h"

class GenericError {
 public:
  // The message holds at most this many bytes (a buffer of 4096 bytes with its NUL).
  static constexpr int kMessageMax = 4095;

  // An empty message.
  GenericError() = default;
  // The message formatted printf-style, cut to kMessageMax bytes on a character boundary.
  explicit GenericError(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  GenericError(const GenericError&) = default;
  GenericError& operator=(const GenericError&) = default;
  virtual ~GenericError();

  // The message, valid while the error lives.
  virtual const char* getMessage() const { return message_.c_str(); }

 protected:
  void formatMessage(const char* format, va_list args);

 private:
  std::string message_;
};

// The library's exception: a printf-formatted message of at most 1023 characters.
#pragma once

#include <string>

#include "tutils/FormatAttr.h"

namespace TUtils {

const int kExceptionMessageMax = 1023;

class ExceptionMsg {
 public:
  explicit ExceptionMsg(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  ExceptionMsg(const ExceptionMsg&) = default;
  ExceptionMsg& operator=(const ExceptionMsg&) = default;
  virtual ~ExceptionMsg() = default;

  virtual const char* message() const { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace TUtils

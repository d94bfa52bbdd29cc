/*
 * Formats the message into a fixed local buffer and keeps a copy; a null format leaves the message
 * empty.
 */
#include "tutils/ExceptionMsg.h"

#include <cstdarg>

#include "tutils/BoundedText.h"

namespace TUtils {

ExceptionMsg::ExceptionMsg(const char* format, ...) {
  char buffer[kExceptionMessageMax + 1] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    formatTextV(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  message_ = buffer;
}

}  // namespace TUtils

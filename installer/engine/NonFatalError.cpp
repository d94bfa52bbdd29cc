/*
 * Builds the message from variable arguments with the inherited formatMessage.
 */
#include "engine/NonFatalError.h"

NonFatalError::NonFatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(format, args);
  va_end(args);
}

NonFatalError::~NonFatalError() = default;

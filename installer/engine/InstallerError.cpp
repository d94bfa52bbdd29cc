/*
 * Hands the constructor's variable arguments to formatMessage as one va_list.
 */
#include "engine/InstallerError.h"

InstallerError::InstallerError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(format, args);
  va_end(args);
}

InstallerError::~InstallerError() = default;

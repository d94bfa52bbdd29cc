// The failure that ends the current operation; thrown by engine and action code by value and caught
// as GenericError.
#pragma once

#include "engine/GenericError.h"

class InstallerError : public GenericError {
 public:
  InstallerError() = default;
  // The message formatted printf-style, cut as GenericError's.
  explicit InstallerError(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  InstallerError(const InstallerError&) = default;
  InstallerError& operator=(const InstallerError&) = default;
  ~InstallerError() override;
};

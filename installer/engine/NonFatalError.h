// A failure that only warns (for instance the firewall service being off); the catching place
// tells it apart from other GenericErrors by catching it first.
#pragma once

#include "engine/GenericError.h"

class NonFatalError : public GenericError {
 public:
  NonFatalError() = default;
  // The message formatted printf-style, cut as GenericError's.
  explicit NonFatalError(const char* format, ...) TUTILS_PRINTF_FORMAT(2, 3);
  NonFatalError(const NonFatalError&) = default;
  NonFatalError& operator=(const NonFatalError&) = default;
  ~NonFatalError() override;
};

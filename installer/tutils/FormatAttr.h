// Compiler check of printf-style format strings for the library's formatting functions.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define TUTILS_PRINTF_FORMAT(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define TUTILS_PRINTF_FORMAT(formatIndex, firstArg)
#endif

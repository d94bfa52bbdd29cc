/*
 * Formats in two passes: the first only measures the text, the second fills a buffer of that
 * length plus the NUL.
 */
#include "engine/FormatText.h"

#include <cstdio>
#include <vector>

std::string formatToString(const char* format, va_list args) {
  if (!format) return std::string();
  va_list probe;
  // Each pass uses up the va_list it is given, so both work on copies.
  va_copy(probe, args);
  int n = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (n <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  va_list fill;
  va_copy(fill, args);
  std::vsnprintf(buffer.data(), buffer.size(), format, fill);
  va_end(fill);
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatToString(format, args);
  va_end(args);
  return text;
}

/*
 * Copies, measures, searches and formats C strings within int sizes, with appending built on the
 * bounded copy and formatText a variadic front for formatTextV.
 */
#include "tutils/BoundedText.h"

#include <cstdio>
#include <cstring>

namespace TUtils {

int copyBounded(char* dst, const char* src, int size) {
  if (size < 1) return 0;
  int i = 0;
  if (src) {
    for (; i < size - 1 && src[i] != '\0'; ++i) dst[i] = src[i];
  }
  dst[i] = '\0';
  return i + 1;
}

int appendBounded(char* dst, const char* src, int size) {
  if (size < 1) return 0;
  int end = 0;
  while (end < size && dst[end] != '\0') ++end;
  if (end == size) return 0;
  // The rest of the buffer is the copy's whole budget: with size 8 and "abc" in dst, 5 bytes
  // remain, so at most 4 characters and the NUL are added.
  return copyBounded(dst + end, src, size - end);
}

// The bound is tested before the byte is read, so s needs no NUL within max bytes.
int boundedLength(const char* s, int max) {
  if (!s || max <= 0) return 0;
  int n = 0;
  while (n < max && s[n] != '\0') ++n;
  return n;
}

void* moveBytes(void* dst, const void* src, std::size_t n) { return std::memmove(dst, src, n); }

char* findFirstChar(const char* s, int c) {
  if (!s) return nullptr;
  return const_cast<char*>(std::strchr(s, c));
}

char* findLastChar(const char* s, int c) {
  if (!s) return nullptr;
  return const_cast<char*>(std::strrchr(s, c));
}

// With size 4, "abc" returns 3, while "abcd" leaves "abc" and returns -1. A null format gives an
// empty text and 0.
int formatTextV(char* buffer, int size, const char* format, va_list args) {
  if (size < 1) return 0;
  buffer[size - 1] = '\0';
  int n = format ? std::vsnprintf(buffer, static_cast<std::size_t>(size), format, args) : 0;
  if (!format) buffer[0] = '\0';
  buffer[size - 1] = '\0';
  // C99 vsnprintf reports the full length; a text that needs the last byte (an exact fill included)
  // did not fit with its terminator.
  if (n < 0 || n >= size) return -1;
  return n;
}

int formatText(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = formatTextV(buffer, size, format, args);
  va_end(args);
  return n;
}

}  // namespace TUtils

// Bounded operations on NUL-terminated byte strings in fixed-size buffers. Sizes count the
// terminator; every function that writes text terminates it within the size it was given.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "tutils/FormatAttr.h"

namespace TUtils {

// Copies src until its NUL or size - 1 characters, then a NUL. Returns the characters copied + 1;
// size < 1 writes nothing and returns 0.
int copyBounded(char* dst, const char* src, int size);
// Appends src to the text in dst (a buffer of `size` bytes). Returns the characters added + 1, or 0
// (writing nothing) when dst holds no NUL within its first size bytes.
int appendBounded(char* dst, const char* src, int size);
// Bytes before the first NUL, at most max (0 for max <= 0).
int boundedLength(const char* s, int max);
// Copies n bytes; the ranges may overlap.
void* moveBytes(void* dst, const void* src, std::size_t n);
// First / last occurrence of the byte c in s, or null; c = 0 finds the terminator.
char* findFirstChar(const char* s, int c);
char* findLastChar(const char* s, int c);

// printf-style formatting into a buffer of `size` bytes, always terminated. Returns the text's
// length, or -1 when it did not fit with its terminator (the buffer then holds the first size - 1
// characters) or the formatter failed. size < 1 writes nothing and returns 0.
int formatText(char* buffer, int size, const char* format, ...) TUTILS_PRINTF_FORMAT(3, 4);
int formatTextV(char* buffer, int size, const char* format, va_list args);

}  // namespace TUtils

using TUtils::appendBounded;
using TUtils::boundedLength;
using TUtils::findFirstChar;
using TUtils::findLastChar;
using TUtils::moveBytes;

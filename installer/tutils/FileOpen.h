// Opening files by UTF-8 Windows path with the C runtime's mode texts ("r", "w", "a", "+", "b",
// "t"; text mode writes CR LF for LF and reads CR LF as LF).
#pragma once

#include <cstdio>

namespace TUtils {

// A buffered stream, or null (a null path or mode fails).
FILE* fopenUtf8(const char* path, const char* mode);
// Forces the stream's file to disk: 0 or -1.
int commitFile(FILE* stream);

}  // namespace TUtils

// The same opening as TUtils::fopenUtf8.
FILE* openFile(const char* path, const char* mode);

/*
 * Edits path texts where they lie, by a read position that runs ahead of a write position, so the
 * unbounded functions never make a text longer. cleanPath and unifySeparators first settle on one
 * kind of separator and then share shrinkRuns, which compares with that one character alone. The
 * functions that take a size measure the text within it before they cut or append.
 */
#include "tutils/PathClean.h"

#include <cstring>

#include "tutils/AsciiChars.h"
#include "tutils/BoundedText.h"
#include "tutils/TextClean.h"

namespace TUtils {

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

// Reduces runs of `sep` after the first character to one; returns the characters removed.
int shrinkRuns(char* path, char sep) {
  int removed = 0;
  char* out = path;
  for (char* in = path; *in; ++in) {
    // The test starts at the third kept character, so a leading pair survives: "\\\srv" becomes
    // "\\srv", with 1 removed.
    if (*in == sep && out - path >= 2 && out[-1] == sep) {
      ++removed;
      continue;
    }
    *out++ = *in;
  }
  *out = '\0';
  return removed;
}

}  // namespace

int cleanPath(char* path) {
  if (!path || !*path) return 0;
  int changes = trimSpaces(path);
  for (char* p = path; *p; ++p) {
    if (*p == '/') {
      *p = '\\';
      ++changes;
    }
  }
  changes += shrinkRuns(path, '\\');
  // White space just before a backslash.
  char* out = path;
  for (char* in = path; *in; ++in) {
    if (*in == '\\') {
      while (out > path && isSpaceChar(out[-1])) {
        --out;
        ++changes;
      }
    }
    *out++ = *in;
  }
  *out = '\0';
  changes += shrinkRuns(path, '\\');
  return changes;
}

void collapseDoubleSeparators(char* path) {
  if (!path) return;
  char* out = path;
  for (char* in = path; *in; ++in) {
    // The first characters get no exception here, unlike in shrinkRuns: "\\srv" becomes "\srv".
    if (isSep(in[0]) && isSep(in[1])) continue;
    *out++ = *in;
  }
  *out = '\0';
}

int unifySeparators(char* path, char separator) {
  if (!path || !*path) return 0;
  if (separator == 0) separator = '\\';
  int changes = 0;
  for (char* p = path; *p; ++p) {
    if (isSep(*p) && *p != separator) {
      *p = separator;
      ++changes;
    }
  }
  // A run of the separator is measured from the second character on.
  changes += shrinkRuns(path, separator);
  return changes;
}

int stripTrailingSeparators(char* buffer, int size) {
  if (!buffer) return 0;
  int len = boundedLength(buffer, size);
  if (len >= size) return size;
  while (len > 1 && isSep(buffer[len - 1])) buffer[--len] = '\0';
  return len;
}

void appendPathComponent(char* buffer, const char* name, int size) {
  if (!buffer || size < 1) return;
  int len = boundedLength(buffer, size);
  if (len >= size) return;
  if (!name) name = "";
  if (len > 0 && !isSep(buffer[len - 1]) && *name) appendBounded(buffer, "\\", size);
  // Skipped even when nothing was put before the name, so "\x" added to an empty buffer gives "x".
  if (isSep(*name)) ++name;
  appendBounded(buffer, name, size);
}

void appendSeparator(char* buffer, int size) {
  if (!buffer || size < 1) return;
  int len = boundedLength(buffer, size);
  if (len == 0 || len >= size || isSep(buffer[len - 1])) return;
  appendBounded(buffer, "\\", size);
}

}  // namespace TUtils

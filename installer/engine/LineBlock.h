// A block of text lines, as a text-file modification compares and writes them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct LineBlock {
  std::vector<std::string> lines;

  int count() const { return static_cast<int>(lines.size()); }
  // Replaces the lines by the next `count` lines of the file; false for a negative count or when
  // the file ends first (the lines read so far are kept).
  bool read(FILE* file, int count);
};

// Reads one line of any length of a file opened in binary mode, as text mode gives it: without its
// LF and without a CR right before it; false at the end of the file (nothing read) or on a read
// error. A last line without a line end is a line.
bool readTextLine(FILE* file, std::string* line);

// Reading a text file line by line, whatever the length of a line.
#pragma once

#include <cstdio>
#include <string>

// Reads the next line whole, without its LF (a CR before it stays); false at the end of the file
// with nothing read. A last line without a line end is a line; every byte, NUL included, is kept.
bool readWholeLine(FILE* file, std::string* line);

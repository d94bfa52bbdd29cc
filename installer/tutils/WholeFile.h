// Reading and writing whole files and their lines.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/RefBuffer.h"

// Reads a whole file ("rb") into a new counted buffer of exactly its size (no terminator added) and
// stores the size. 0, or -1 for a null path or when the file cannot be opened, sized or read
// completely (also for 2 GiB or more); the caller's buffer changes only on success.
int readFile(const char* path, int* size, TUtils::RefBuffer<char>& buffer);
// Writes the text and its terminating zero byte in text mode ("wt"). 0 when all were written; -1
// for a null argument or a file that cannot be opened.
int writeTextFile(const char* path, const char* text);
// Appends the file's lines, as text mode reads them (CR LF as LF), to the array: each line without
// its line end, a line longer than 8191 characters joined back from its pieces. The element count
// after reading, or -1.
int readTextLines(const char* path, PArray<TUtils::CharString>& lines);
// Writes each element followed by a line end ("at" with append, else "wt"), stopping at the first
// failed write. The lines written; -1 for a null path, an empty array or a file that cannot be
// opened.
int writeTextLines(const char* path, const PArray<TUtils::CharString>& lines, bool append);

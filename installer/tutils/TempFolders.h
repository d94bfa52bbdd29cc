// The temporary folder, the current folder and temporary file names.
#pragma once

#include "tutils/CharString.h"

// The user's temporary folder, without a trailing separator, in a buffer of size bytes. 0, or 1
// when the folder cannot be read or does not fit.
int tempDirectory(char* buffer, int size);

namespace TUtils {

// The temporary folder without a trailing separator ("C:" when it cannot be read), cut to size - 1
// characters. Returns the length.
int getTempPathAnsi(char* buffer, int size);
// The current folder; null when it cannot be read.
CharString currentDirectory();
// Makes the folder of a file (at most 1000 characters of its full path) the current folder and
// copies that folder, with its trailing separator, into out (cut to size - 1). 1 on success; 0 for
// an empty name (out then empty) or a failure.
int changeToFileFolder(const char* fileName, char* out, int size);
// Creates a new empty file named prefix + six characters + suffix, exclusively, so that the name is
// this caller's alone, and returns that name; null when no file could be created. A folder part of
// the prefix says where; a null prefix or suffix counts as empty.
CharString makeTempName(const char* prefix, const char* suffix);

}  // namespace TUtils

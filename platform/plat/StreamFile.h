// File-level operations on an open C stream: flush to disk, cut, size, and the lock by which a
// process tells others that it still works on a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace plat {

// Forces a stream's file to disk (after flushing the stream). False with errno set.
bool syncFile(FILE* f);

// Forces a file that is not open here to disk (its data and size): false with errno set.
bool syncFileAt(std::string_view windowsPath);

// Cuts a stream's file at its current position (after flushing the stream). False with errno set.
bool truncateFileHere(FILE* f);

// Size of a stream's file, -1 with errno set.
int64_t streamFileSize(FILE* f);

// Takes the exclusive lock of a stream's file without waiting. The lock lasts while the process
// keeps this stream open and goes with it, however the process ends (killed, crashed): a file that
// nobody holds locked belongs to no living process. True when taken (also when this stream holds
// it already); false with lastError ERROR_LOCK_VIOLATION when another open of the file holds it,
// or another error.
bool lockStreamExclusive(FILE* f);

// True when the stream's file is the file the Windows path names now (not one that was removed
// or replaced since the stream was opened).
bool isFileAtPath(FILE* f, std::string_view windowsPath);

}  // namespace plat

// File-level operations on an open C stream: flush to disk, cut, size.
#pragma once

#include <cstdint>
#include <cstdio>

namespace plat {

// Forces a stream's file to disk (after flushing the stream). False with errno set.
bool syncFile(FILE* f);

// Cuts a stream's file at its current position (after flushing the stream). False with errno set.
bool truncateFileHere(FILE* f);

// Size of a stream's file, -1 with errno set.
int64_t streamFileSize(FILE* f);

}  // namespace plat

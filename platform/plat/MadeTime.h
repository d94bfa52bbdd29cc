// When a file or folder was made: its birth time, which no program can set (a file made again is a
// new file with a new birth time). The roll-back of a stopped installation takes away only what
// was made after the run began.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// The birth time of the file, folder or link at path (a link is not followed), in nanoseconds
// since 1970: false when it is not there or its file system keeps no birth times.
bool getMadeTime(std::string_view path, int64_t* nanoseconds);

}  // namespace plat

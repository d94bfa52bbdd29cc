// Comparing Windows paths as the file system compares them.
#pragma once

#include <string>

// A key equal for two spellings of one path: separators unified to backslashes, runs of them
// collapsed (a network path's leading pair kept), trailing ones cut, ASCII letters in lower case.
std::string pathKey(const std::string& path);

// True when `path` is `folder` or lies below it (both compared by pathKey).
bool pathIsWithin(const std::string& path, const std::string& folder);

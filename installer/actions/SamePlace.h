// Whether two Windows paths name one place of the file system, as the file system resolves them
// rather than as their texts read: a folder reached through a symbolic link is the folder it leads
// to, and a file reached by a hard link is that file.
#pragma once

#include <string>

// True when the paths are one spelling (pathKey), or lead to one file or folder (device and inode,
// links followed), or to one name in one folder: a path that is not there is taken as its nearest
// folder that is (links followed) and the names below it (compared by pathKey).
bool samePlace(const std::string& a, const std::string& b);

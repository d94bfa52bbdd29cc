// Small host-side helpers that several parts of the platform layer share: whole writes to a file
// descriptor, creating a chain of host folders, reading a symbolic link.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Writes all size bytes to a file descriptor, going on after interruptions and short writes. False
// with errno set when a write fails (ENOSPC when the system accepts nothing more).
bool writeAll(int fd, const void* data, size_t size);

// Creates a host folder and every missing folder above it (those with mode 0755, the last one with
// `mode`). True when the folder exists afterwards; false with errno set otherwise.
bool makeHostFolders(const std::string& hostPath, unsigned mode = 0755);

// The target of a symbolic link (such as "/proc/self/exe"); "" when it cannot be read.
std::string readHostLink(const std::string& hostPath);

}  // namespace plat

// A full disk, simulated for tests.
//
// While a limit is set, the files this process writes through the platform layer (streams opened
// with openFile, copyFile, the registry's files, the firewall's store, shortcuts, the broadcast
// log) may take at most that many more bytes; the write that would pass the limit stores what still
// fits and fails with ENOSPC (ERROR_DISK_FULL), as a full disk answers. Streams opened while no
// limit is set are not counted. Standard output, pipes and everything outside the platform layer
// are never limited. The limit is process-wide and may be changed from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Sets the bytes that may still be written; a negative value removes the limit.
void setSimulatedDiskSpace(int64_t bytes);
// The bytes left, or -1 when no limit is set.
int64_t simulatedDiskSpace();

// Writes all size bytes to a file descriptor of a file, within the limit: false with errno set
// (ENOSPC when the limit was reached; what fitted has been written). The write counts as a change
// of the machine (ChangePoints.h) unless `counted` is false (a copy counts only its first and its
// last block).
bool writeFileBytes(int fd, const void* data, size_t size, bool counted = true);

}  // namespace plat

// Single file-system operations on UTF-8 Windows paths. A null path fails without calling the
// system.
#pragma once

#include <cstdint>
#include <ctime>

namespace TUtils {

// True when the path names a file or a folder.
bool fileExists(const char* path);
// True when the path names a folder.
bool isDirectory(const char* path);
// Creates one folder; true on success and also when that folder already exists.
bool createDirectory(const char* path);
// Removes an empty folder: 0 or -1 (also at once for a null or empty path).
int removeDirectory(const char* path);
// Deletes a file: 0 or -1 (also at once for a null or empty path).
int deleteFile(const char* path);
// Deletes a file: nonzero on success, 0 on failure.
int removeFile(const char* path);
// Moves a file or folder; fails when the target exists. Across file systems a file is copied and
// the source deleted. Nonzero on success.
int moveFile(const char* from, const char* to);
// Copies a file, overwriting an existing target. Nonzero on success.
int copyFile(const char* from, const char* to);
// Copies a file's bytes in 1024-byte blocks: 1 when every byte was read and written, 0 when either
// file cannot be opened or a read or write fails.
int copyFileBytes(const char* from, const char* to);
// Size of a file; 0 when it cannot be read or does not fit in 31 bits.
int fileSize(const char* path);
// Last modification / access time in seconds since 1970; 0 on failure.
time_t fileModificationTime(const char* path);
time_t fileAccessTime(const char* path);
// Sets only the last modification time.
bool setFileModificationTime(const char* path, time_t seconds);

}  // namespace TUtils

// Removes an empty folder: 0 or -1.
int removeDirectory(const char* path);
// Deletes a file (0 or -1); unlinkFile is the same.
int deleteFile(const char* path);
int unlinkFile(const char* path);
// Moves a file or folder within or across folders; fails (-1) when the target exists. Across file
// systems a file is copied and the source deleted, as the Windows runtime's rename does between
// volumes. 0 on success.
int renameFile(const char* from, const char* to);

// Forcing what a program wrote to the disk, so that a power cut cannot take it back.
//
// A file's bytes reach the disk when the file is synced; a new, renamed or removed name in a
// folder when that folder is synced; both for everything on a file system when the file system is
// synced. Each of these counts as a sync in the change log's trace (ChangePoints.h), so that a test
// can rebuild what a power cut would leave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Forces the bytes of the open file `fd` to disk (fsync). False with errno set on failure.
bool syncDescriptor(int fd);

// Forces the names in a folder (new, renamed, removed entries) to disk: an fsync of the folder.
bool syncHostFolder(const std::string& hostFolder);
bool syncFolder(std::string_view windowsFolder);

// The same for the folder that holds `windowsPath` (the entry of that path).
bool syncFolderOf(std::string_view windowsPath);

// Forces everything written to the file systems that hold the given paths (files or folders) to
// disk, one syncfs per file system however many paths lie on it. Paths that do not exist are
// passed over. False when a file system could not be synced.
bool syncFileSystemsOf(const std::vector<std::string>& windowsPaths);

}  // namespace plat

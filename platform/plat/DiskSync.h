// Forcing what a program wrote to the disk, so that a power cut cannot take it back.
//
// A file's bytes reach the disk when the file is synced; a new, renamed or removed name in a
// folder when that folder is synced; both for everything on a file system when the file system is
// synced. Each of these counts as a sync in the change log's trace (ChangePoints.h), so that a test
// can rebuild what a power cut would leave.
//
// A sync of a file system waits for every program's unwritten data on it: with another program
// writing gigabytes, one takes seconds. A program that must put many files on disk syncs them, and
// the folders whose names it changed, together instead (syncFiles, syncChangedFolders): the syncs
// are issued at once from several threads, so that the file system gathers them into a few commits
// and the disk is waited for about once, for this program's data only.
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

// Forces the bytes of each of these files (Windows paths) to disk, the syncs issued together
// (see above). A file that is not there is passed over. False with errno set when one could not be
// synced (the others are synced all the same).
bool syncFiles(const std::vector<std::string>& windowsPaths);

// Forces to disk every name this process made, renamed or removed (files and folders), and only
// those: a sync of each folder in which it changed a name since that folder was last synced, the
// syncs issued together. A folder that is gone is passed over (its removal is a change of the
// folder that held it). False with errno set when one could not be synced; it stays to be synced.
bool syncChangedFolders();

// Both of the above in one wait.
bool syncFilesAndChangedFolders(const std::vector<std::string>& windowsPaths);

// For the platform layer's own writers: a name made, renamed or removed at this host path, whose
// folder syncChangedFolders then syncs. Called for every change of a name (ChangePoints.h), whether
// changes are counted or not.
void noteNameChange(const std::string& hostPath);

// Forces everything written to the file systems that hold the given paths (files or folders) to
// disk, one syncfs per file system however many paths lie on it. Paths that do not exist are
// passed over. False when a file system could not be synced.
bool syncFileSystemsOf(const std::vector<std::string>& windowsPaths);

}  // namespace plat

// File and folder operations on Windows paths. Failures leave a Windows error number in
// lastError().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// True when the path names a file or a folder (or a symbolic link, even a dangling one).
bool exists(std::string_view path);

// True when the path names a folder (following symbolic links).
bool isDirectory(std::string_view path);

// True when the path itself is a symbolic link (not followed).
bool isLink(std::string_view path);

// Size of a file in bytes, -1 when it cannot be read.
int64_t fileSize(std::string_view path);

struct FileTimes {
  int64_t modified = 0;  // seconds since 1970
  int64_t accessed = 0;
  int64_t changed = 0;  // last status change
};

// The times of a file or folder; false when they cannot be read.
bool getFileTimes(std::string_view path, FileTimes& times);

// Sets only the last-modification time (seconds since 1970).
bool setFileModificationTime(std::string_view path, int64_t seconds);

// Creates one folder (its parent must exist). An existing folder or file fails with
// ERROR_ALREADY_EXISTS (183).
bool createDirectory(std::string_view path);

// Deletes a file. A folder fails with ERROR_ACCESS_DENIED, and so does a read-only file (one
// without the owner's write permission), as on Windows.
bool removeFile(std::string_view path);

// The same for a folder only the running user may enter, read and write (mode 0700).
bool createPrivateDirectory(std::string_view path);

// Removes an empty folder (ERROR_DIR_NOT_EMPTY when it is not empty).
bool removeDirectory(std::string_view path);

// Moves a file or folder. An existing target is left alone and the move fails with
// ERROR_ALREADY_EXISTS; a move to another file system fails with ERROR_NOT_SAME_DEVICE.
bool renameFile(std::string_view from, std::string_view to);

// Copies a file's bytes, permission bits and modification time; an existing target is overwritten,
// unless it is read-only (no owner's write permission) or a folder: ERROR_ACCESS_DENIED, as on
// Windows. Copying a file onto itself fails with ERROR_SHARING_VIOLATION and leaves it intact.
bool copyFile(std::string_view from, std::string_view to);

struct DirEntry {
  std::string name;  // entry name, without the folder
  bool isDirectory = false;
  bool isLink = false;
};

// Lists the entries of a folder whose names match a Windows wildcard (see matchWildcard), without
// "." and "..", sorted by name ignoring ASCII case. False when the folder cannot be read
// (ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY for a file, ...). When nothing matches the result is true
// with no entries and lastError ERROR_FILE_NOT_FOUND, as a Windows search reports it.
bool listDirectory(std::string_view folder, std::string_view wildcard, std::vector<DirEntry>& out);

// Windows wildcard matching ignoring ASCII case, as the Windows file search reads a pattern: '*'
// any run of characters (but a '*' followed by '.' only up to the name's last dot); '?' one
// character, or none where the name has a dot or has ended ("app?.exe" matches "app.exe"); a '.'
// followed by
// '*', '?' or the pattern's end also matches the end of a name without a dot ("readme.*" matches
// "README"). "*.*" and "*" match every name, and "*." the names without an extension ("README" but
// not "a.txt").
bool matchWildcard(std::string_view pattern, std::string_view name);

// True when the owner may not write the file or folder (the read-only attribute of Windows); a
// symbolic link is judged by itself, not by its target.
bool isReadOnly(std::string_view path);

// True when both paths name one existing folder (the same folder, however each is spelled:
// letter case kept by the host, separators, a trailing separator, links followed).
bool isSameFolder(std::string_view a, std::string_view b);

// True when the running process may write into the file or folder (its access rights, not only the
// owner's bits).
bool canWrite(std::string_view path);

// Makes the folder the process's current folder; false with the Windows error in lastError().
bool setCurrentDirectory(std::string_view path);

// The process's current folder in Windows form (toWindowsPath), "" with the Windows error in
// lastError() when it cannot be read (it was removed, say).
std::string currentDirectory();

}  // namespace plat

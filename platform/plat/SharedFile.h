// Files that every installation on the machine shares, such as the installs clean-up log, which
// names files, folders and environment variables for the installer to delete. Such a file is acted
// on only when nobody but the running user can have put it there or changed it: it must be a plain
// file (not a symbolic link), owned by the running user and not writable by others, in a folder
// that passes the same rules.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

// True when the file at the Windows path may be acted on, also when it does not exist (it will be
// created by the running user); otherwise false with the reason in *why (may be null). Its folder
// is checked as the file is: a folder that is a symbolic link, belongs to another user or is
// writable by others makes the file unsafe (a missing folder does not: it will be created).
bool isSafeSharedFile(const char* windowsPath, std::string* why);

// Opens the file for binary reading when it is safe to act on; the check is made on the opened file
// itself, and a final symbolic link is never followed. Null when it cannot be opened or is not safe
// (the reason in *why, may be null).
FILE* openSharedFileForReading(const char* windowsPath, std::string* why);

// True when the stream opened at the Windows path is a file of the running user alone: the path
// names that very file, which is a plain file (not a symbolic link, one name only) owned by the
// running user, and nobody else may read or write it (no mode bit for the group or others).
// Otherwise false with the reason in *why (may be null).
bool isPrivateFile(FILE* opened, const char* windowsPath, std::string* why);

// True when a folder on the way to the Windows path, below its drive or share root, is a symbolic
// link: a file named by a shared list is never deleted through one.
bool crossesLinkedFolder(const char* windowsPath);

}  // namespace plat

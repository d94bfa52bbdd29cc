// Counting the changes a program makes to the machine, so that a test can kill it at each one.
//
// Every change the platform layer makes to the disk calls noteChange right after the change was
// made (it reached the kernel): a file or folder created (also a temporary one), bytes written to a
// file (each write of a stream's buffer reaching the file, of a registry, firewall or shortcut file
// written beside its target, of the broadcast log; a copyFile counts its first block and its last,
// however long the file), a file truncated, a file or folder renamed or deleted. Mode bits and
// times set on a file are not counted: they change no bytes.
//
// Nothing happens unless the environment variable PLAT_CHANGE_LOG names a host file as the program
// loads; checking that costs one look-up of a flag afterwards. While it is set, each
// change appends one line to that file:
//
//   <n>\t<pid>\t<kind>\t<host path>\n
//
// n counts the changes from 1 across every process that writes to the same file (a program and the
// programs it starts, which inherit the variable), so the file's last n is the number of changes of
// the whole run. The kinds are "create", "truncate" (to nothing), "cut" (at a position: the bytes
// before it stay), "write", "rename" (the path is the target),
// "delete", "mkdir" and "rmdir". When PLAT_KILL_AT_CHANGE is also set to a number N > 0, the
// process that makes the N-th change writes its line and then ends itself with SIGKILL: the kill
// comes right after that change and before anything else, as a power cut or a killed process would
// leave it.
//
// When PLAT_SYNC_TRACE also names a host folder, the log is a trace from which a test rebuilds
// what a power cut leaves: a rename's line ends with a tab and the path it came from, and the
// syncs are lines of their own (they are not changes: without the trace they are not written):
// "fsync" (a file's bytes forced to disk; those bytes are saved in the trace folder as a file
// named after the line's number), "fsyncdir" (a folder's entries), and "syncfs" (the file system
// holding the path), followed by a "synced" line, with the saved bytes, for each file this process
// wrote and had not synced since.
#pragma once

#include <string>

namespace plat {

// True when changes are being counted (PLAT_CHANGE_LOG was set at the first look).
bool changeCountingActive();

// Counts one change of the host path (see above); does nothing unless counting is active. A change
// of a name (created, made, deleted, removed; a rename's both ends) is also noted for
// plat::syncChangedFolders (DiskSync.h), counted or not.
void noteChange(const char* kind, const std::string& hostPath);

// The same for a change made through an open file descriptor (its path is looked up).
void noteDescriptorChange(const char* kind, int fd);

// A rename (counted as a change of `toHostPath`); the trace also names where it came from.
void noteRename(const std::string& fromHostPath, const std::string& toHostPath);

// A sync of the open file `fd`, in the trace only (with the file's bytes as they are now).
void noteFileSync(int fd);

// A sync of a folder ("fsyncdir") or a file system ("syncfs"), in the trace only.
void noteSync(const char* kind, const std::string& hostPath);

}  // namespace plat

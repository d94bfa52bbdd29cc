// The check of a stopped run's journal before anything is done from it: what a journal says is
// input (it may be cut, damaged or planted), and each entry may only name what the run that
// writes that entry can name.
//
//   "RUN" kind product          the first line only; a kind the installer writes
//   "LOG", "BACKUP" file        the run's own temporary file: "tninstall-run-<id>-<n>.tmp" in the
//                               folder of runs, <id> the journal's
//   "SAVED" product files dirs  the saved files and the folders list: the run's own temporary
//                               files (what they hold is checked before they are restored:
//                               savedFilesFault)
//   "ASIDE" file copy           a file of the product (below), its copy the run's own temporary
//                               file; both, where they exist, an action log or a backup file
//   "PLACES" log backup         files of the product (either may be empty)
//   "FINAL" log backup          files of the product (either may be empty); the log, where it
//                               exists, an action log whose header names that backup file
//   "UNINSTALL" log             a file of the product
//   "REMOVE" file               the log or backup the journal names (FINAL, UNINSTALL), or a file
//                               in the folder of such a log that is, where it holds anything, a
//                               backup file, an action log or an install script (the product's
//                               backup file and script copy)
//   "REMOVEDIR" levels folder   the folder of such a log or a folder above it, levels at most its
//                               depth below its drive
//   "REGISTER" version command, "UNDONE", "REPLAYED": no path
//
// A file of the product is a full path on a drive other than Z: (the host's root), below its
// drive's root, without "." or ".." parts, no network path, not a known folder of the machine, and
// not a folder, nor a symbolic link, nor reached through one, where it exists. Any other word, or
// a number of fields its word does not take, fails the check.
#pragma once

#include <string>

class RunJournal;

// "" when every entry of the journal passes; otherwise the first fault, in words.
std::string journalFault(const RunJournal& journal);

// The fault of a path as a file of the product ("" when it passes).
std::string productPathFault(const std::string& path);

// Before a roll-back gives back the saved files of "SAVED" entries: each file saved must be a file
// of the product that an action log among the run's own files names (the earlier installation's
// log, which the run copies before it saves its files and keeps until the run is over). "" when
// they all are. (A run that had committed may have removed those logs already: it is not asked.)
std::string savedFilesFault(const RunJournal& journal);

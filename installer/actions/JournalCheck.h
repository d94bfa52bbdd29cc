// The check of a stopped run's journal before anything is done from it: what a journal says is
// input (it may be cut, damaged or planted), and each entry may only name what the run that
// writes that entry can name.
//
//   "RUN" kind product          the first line only; a kind the installer writes
//   "LOG" file [place]          the run's own temporary file: "tninstall-run-<id>-<n>.tmp" in the
//                               folder of runs, <id> the journal's; the place the log goes to, a
//                               file of the product (or empty)
//   "BACKUP" file               the run's own temporary file
//   "SAVED" product files dirs  the saved files and the folders list: the run's own temporary
//                               files (what they hold is checked before they are restored:
//                               savedFilesFault)
//   "ASIDE" file copy           a file of the product (below), its copy the run's own temporary
//                               file; both, where they exist, an action log or a backup file
//   "PLACES" log backup         files of the product (either may be empty)
//   "FINAL" log backup logdigest backupdigest
//                               files of the product (either may be empty) and the digests
//                               (fileDigestOf, RunJournal.h) of the files the run moves there (""
//                               for none); the log, where it exists, an action log of the journal's
//                               product whose header names that backup file; the backup, where it
//                               holds anything, a backup file. Where a move was made (the run's
//                               temporary file of that kind, "LOG" or "BACKUP", is gone) and a
//                               file is at the place, it is one whose digest a "FINAL" entry of
//                               the run noted for that place, made since the journal was
//   "UNINSTALL" log digest      a file of the product: the log the product's registration names,
//                               or, once the product is unregistered, an action log of the
//                               product where it is still there; where it is there, the file whose
//                               digest the entry noted
//   "REMOVE" file digest        the run's own temporary file; or the log or backup the journal
//                               names (FINAL, UNINSTALL), or a file in the folder of such a log:
//                               either, where it holds anything, a backup file, an action log or
//                               an install script (the product's log, backup file and script
//                               copy); where it is there, the file whose digest the entry noted
//                               ("" when nothing was there: a file there now is not the run's)
//   "REMOVEDIR" levels folder   the folder of such a log or a folder above it, levels at most its
//                               depth below its drive
//   "REGISTER" version command, "UNDONE", "REPLAYED": no path
//
// An action log of the journal's product begins with its two header lines (the uninstall copy of
// the script, which where it holds anything is an install script of that product, and the backup
// file's place) and the format line or the variables block, and no other product's registration
// names it.
//
// A file of the product is a full path on a drive other than Z: (the host's root), below its
// drive's root, without "." or ".." parts, no network path, not a known folder of the machine, and
// not a folder, nor a symbolic link, nor reached through one, where it exists. Any other word, or
// a number of fields its word does not take, fails the check; so does a "FINAL", "UNINSTALL" or
// "REMOVE" entry of an earlier version of the installer, which noted no digests ("FINAL" with
// two fields, the others with one): what lies at its paths cannot be told from what the run meant,
// and its journal is set aside with the run's files, never acted on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/RunJournal.h"

// "" when every entry of the journal passes; otherwise the first fault, in words.
std::string journalFault(const RunJournal& journal);

// The fault of a path as a file of the product ("" when it passes).
std::string productPathFault(const std::string& path);

// The fault of the file at the place the last "FINAL" entry of a journal's entries names (field 1
// its log, 2 its backup file), where a roll-back would take it for the run's: it is there and the
// run's temporary file of that kind ("LOG", "BACKUP") is not, so the move was made. It must be a
// file whose digest a "FINAL" entry noted for that place, made since the journal at journalPath
// was (where the file system keeps birth times): a file that was at the place before the run
// began is never the run's, whatever a journal says of it. "" when it is the run's, or when
// nothing takes it for the run's (no such entry, nothing at the place, or not moved yet).
std::string finalPlaceFault(const std::vector<RunJournal::Entry>& entries,
                            const std::string& journalPath, size_t field);

// The fault of a log found at its final place when the journal lost the "FINAL" entry that named
// it, checked as that entry's log would be ("" when it passes): a file of the product that is an
// action log of that product, whose header names a backup file's place that is a file of the
// product and, where it holds anything, a backup file; that place goes to *backup.
std::string unnamedFinalLogFault(const std::string& log, const std::string& product,
                                 std::string* backup);

// Before a roll-back gives back the saved files of "SAVED" entries: each file saved must be a file
// of the product that an action log among the run's own files names (the earlier installation's
// log, which the run copies before it saves its files and keeps until the run is over). "" when
// they all are. (A run that had committed may have removed those logs already: it is not asked.)
std::string savedFilesFault(const RunJournal& journal);

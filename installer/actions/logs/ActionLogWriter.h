// Writing the records of the action log: one line a record, fields separated by one TAB, the line
// ended by CR LF, no prefix, no time stamp, no quoting. The last field runs to the line's end and
// may hold TABs of its own.
//
// Every record goes out through the sink's uncut line writer as one whole line, however long, so a
// path is never stored cut (a cut FILE or DIR record would name a shorter path for uninstall to
// delete). The sink must be opened with prefix flags 0 (openActionLogSink does that).
//
// A CR or LF inside a field would split the line into two records, so such a record is refused:
// nothing is written and the result names the field (tag "ActionLog"). Null texts are empty fields.
// Every writer returns the empty chain on success.
#pragma once

#include <string>

#include "tutils/ErrorChain.h"

class PConsole;
class PFileConsole;

// Opens the sink on a file (mode 0 creates or empties it, mode 1 appends) for records: prefix
// flags 0. 0 or the Windows error of the open.
int openActionLogSink(PFileConsole& sink, const char* path, int mode);

// The version of the log's layout that the format line names: a log of this version ends with an
// end record when it was written to its end, whose digest counts the variables block
// (ActionLogDigest.h), and names the digest of its backup file's table before it.
constexpr int kActionLogFormatVersion = 3;
// The first version whose whole logs name their backup file's table ("BACKUPDIGEST").
constexpr int kFirstFormatWithBackupDigest = 3;
// "LOGFORMAT" TAB the version: the line after the two header lines.
TUtils::ErrorChain writeLogFormatRecord(PConsole& sink);
// "LOGEND" TAB digest: the last line of a log whose writer finished it (written after every other
// record and forced to disk with them), the digest that of the lines before it (ActionLogDigest.h;
// refused when empty). A log of the format line's version without it was cut short.
TUtils::ErrorChain writeLogEndRecord(PConsole& sink, const std::string& digest);

// "BACKUPDIGEST" TAB digest: the digest of the table of digests of the backup file that goes with
// the log (BackupFile::tableDigest), written after the backup file was closed and before the end
// record, so that the digest the registration keeps vouches for the saved copies too (refused when
// empty).
TUtils::ErrorChain writeBackupDigestRecord(PConsole& sink, const std::string& digest);

// "FILE" TAB "OVER" or "CREATE" TAB path.
TUtils::ErrorChain writeFileRecord(PConsole& sink, bool over, const char* path);
// "EXISTED" TAB path, before the FILE CREATE record of a file that was there before the
// installation: a revert leaves such a file (the installation wrote over it, or found it as it
// would have written it), where an uninstallation deletes it as the FILE record says.
TUtils::ErrorChain writeExistedRecord(PConsole& sink, const char* path);
// "DIR" TAB levels TAB folder (the folder ends with a backslash).
TUtils::ErrorChain writeDirRecord(PConsole& sink, int levels, const char* folder);
// "SHORTCUT" TAB "CREATE" TAB link path.
TUtils::ErrorChain writeShortcutRecord(PConsole& sink, const char* linkPath);
// "MODIFYFILE" TAB the record of the edit ("ADDAFTER" TAB target TAB specification).
TUtils::ErrorChain writeModifyFileRecord(PConsole& sink, const char* record);
// "ENV" TAB the record of the change ("CREATE" TAB name, "REPLACE" TAB name TAB previous value,
// "ADD" TAB name TAB added text, or "NONE").
TUtils::ErrorChain writeEnvRecord(PConsole& sink, const char* record);
// "INI" TAB the record of the change ("CREATE" TAB file TAB section TAB key TAB new value,
// "REPLACE" TAB file TAB section TAB key TAB previous value, or "NONE").
TUtils::ErrorChain writeIniRecord(PConsole& sink, const char* record);
// "FIREWALL" TAB "PORT" TAB port (decimal) TAB protocols TAB rule name.
TUtils::ErrorChain writeFirewallPortRecord(PConsole& sink, long port, const char* protocols,
                                           const char* name);
// "FIREWALL" TAB "APP" TAB program path.
TUtils::ErrorChain writeFirewallAppRecord(PConsole& sink, const char* programPath);
// "REGKEY" TAB levels TAB root TAB key path.
TUtils::ErrorChain writeRegKeyRecord(PConsole& sink, int levels, const char* root,
                                     const char* keyPath);
// "REGVAL" TAB root TAB key path TAB value name.
TUtils::ErrorChain writeRegValRecord(PConsole& sink, const char* root, const char* keyPath,
                                     const char* valueName);

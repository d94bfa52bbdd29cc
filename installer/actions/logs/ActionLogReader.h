// Reading the action log back, line by line, and splitting a line into the fields of its record.
//
// A line is read whole, whatever its length, without its line end (CR LF, or LF alone). White
// space before the line end belongs to the last field and stays: a previous value or a value name
// that ends in blanks reads back as it was written (a value name " " is not the default value).
// Its kind is the first kind word the line begins with. The fields then follow the
// layouts of ActionLogWriter.h; a line of a known kind with missing fields is returned as far as
// it reads, and its undo fails or does nothing for that line alone. Header lines and the
// variables block are of kind kRecordOther (NUMVARS and VAR are named, the replay ignores them).
#pragma once

#include <cstdio>
#include <string>

enum ActionLogRecordKind {
  kRecordOther,  // not a record the replay undoes (header lines, unknown words)
  kRecordFile,
  kRecordDir,
  kRecordShortcut,
  kRecordNumVars,
  kRecordModifyFile,
  kRecordEnv,
  kRecordIni,
  kRecordFirewall,
  kRecordRegKey,
  kRecordRegVal,
  kRecordVar,
  kRecordExisted,    // "EXISTED" TAB path: the FILE CREATE or SHORTCUT record that follows names a
                     // file or link that was there before the installation (its path in `path`)
  kRecordLogFormat,  // "LOGFORMAT" TAB version: the log ends with an end record when whole
  kRecordLogEnd,     // "LOGEND": the log's writer finished it
  kRecordBackupDigest,  // "BACKUPDIGEST" TAB digest of the backup file's table (in `rest`)
};

struct ActionLogRecord {
  ActionLogRecordKind kind = kRecordOther;
  // FILE: the second field begins "CREATE" or "OVER" (neither for a malformed line).
  bool create = false;
  bool over = false;
  // DIR and REGKEY: the level count ("%d" of its field; 0 when it does not read).
  int levels = 0;
  // FILE: the path; DIR: the folder (each the rest of the line).
  std::string path;
  // SHORTCUT, MODIFYFILE, ENV, INI, FIREWALL: everything after the kind word's field, whole.
  std::string rest;
  // REGKEY (levels, root, key) and REGVAL (root, key, value name): the three tokens of the rest,
  // split at each TAB (an empty key path or value name is a token); tokenCount tells how many
  // there were. A REGVAL line of two tokens is
  // the record of the key's default value (its empty value name was trimmed off the line's end)
  // and counts as three, with an empty value name. A line of another count is to be skipped with a
  // warning.
  std::string root;
  std::string keyPath;
  std::string valueName;
  int tokenCount = 0;
};

// The next line of the file, whole, without its line end: false at the end of the file.
bool readActionLogLine(FILE* file, std::string* line);

// The record of a (trimmed) line.
ActionLogRecord parseActionLogRecord(const std::string& line);

// The line number (counting from 0) of a log's format line, after its two header lines.
constexpr long kActionLogFormatLineIndex = 2;

// The version a format line names ("LOGFORMAT" TAB version): 0 when the line is none or names none.
int actionLogFormatVersion(const std::string& line);

// Whether a log was written to its end. Every line a writer puts in the log ends with its line end,
// and every log the installation writes has more than its two header lines (the variables block
// follows them). A log whose third line is the format line ("LOGFORMAT") is whole only when its
// last line is the end record ("LOGEND"); a log written before logs had the format line is taken
// as whole when it has more than two lines and its last line ends with a line end. An end record
// that carries a digest (ActionLogDigest.h) makes the log whole only when the digest is that of the
// lines before it; otherwise the log is damaged (and not whole).
struct ActionLogEnding {
  bool formatLine = false;  // the third line is the format line
  int formatVersion = 0;    // the version it names (0 without a format line)
  bool whole = false;
  bool damaged = false;  // its end record's digest does not match its lines
  std::string digest;    // the digest the last end record carries ("" when none does)
};
// Reads the file from its start; the file's position is put back where it was.
ActionLogEnding readActionLogEnding(FILE* file);

// Number of tokens a REGKEY or REGVAL line must have.
const int kRegistryRecordTokens = 3;

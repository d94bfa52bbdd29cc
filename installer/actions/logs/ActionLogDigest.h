// The digest an action log's end record carries ("LOGEND" TAB digest), by which a log written to
// its end is told from one damaged since: a byte changed in a record, a record removed, added or
// repeated. A damaged log is no account of what the installation did, and nothing is undone from
// it.
//
// The digest is the MD5 (32 lowercase hexadecimal digits) of the log's lines in order, each
// without its line end and followed by one LF, leaving out the end records: the lines that are
// "LOGEND" alone or begin with "LOGEND" and a TAB (a record appended to a whole log is followed by
// an end record again, which covers every line before it). Any other line counts, one that merely
// begins with "LOGEND" included.
//
// From format version 3 on (the format line "LOGFORMAT" TAB 3 as the log's third line, which comes
// before the variables block) the variables block ("NUMVARS" and "VAR" lines) counts too: the
// uninstallation acts on those values (the places and actions of the script are expanded with
// them), so a log whose values were changed is damaged like one whose records were. The engine's
// rewrite of the block after the installation gives the log the end record of its new lines. A log
// of an earlier version (a third line that is a format line naming 2, or no format line) leaves
// the block out, as its writer did. Only the third line decides: a format line further down makes
// nothing count, or a block put ahead of it would be left out and read as the log's variables.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tutils/MD5.h"

// The first format version whose digest counts the variables block.
constexpr int kFirstFormatWithVariablesDigest = 3;

class ActionLogDigest {
 public:
  ActionLogDigest();
  // Adds one line (read back without its line end; every line of the log in order, end records
  // included) when it counts. A format line of version kFirstFormatWithVariablesDigest or later as
  // the log's third line makes the variables block count.
  void addLine(const std::string& line);
  // The digest of the lines added so far.
  std::string hex() const;

 private:
  TUtils::MD5 context_;
  bool variablesCount_ = false;
  long lines_ = 0;  // lines added so far, end records included
};

// Whether a line (without its line end) is an end record: "LOGEND" alone, or "LOGEND" TAB and its
// digest.
bool isActionLogEndRecord(const std::string& line);

// The digest of the log's lines: of the file from its start (its position is put back), "" when it
// cannot be read.
std::string actionLogDigestOfFile(FILE* file);
std::string actionLogDigestOfLines(const std::vector<std::string>& lines);

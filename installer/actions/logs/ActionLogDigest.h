// The digest an action log's end record carries ("LOGEND" TAB digest), by which a log written to
// its end is told from one damaged since: a byte changed in a record, a record removed, added or
// repeated. A damaged log is no account of what the installation did, and nothing is undone from
// it.
//
// The digest is the MD5 (32 lowercase hexadecimal digits) of the log's lines in order, each
// without its line end and followed by one LF, leaving out the variables block ("NUMVARS" and
// "VAR" lines: the engine rewrites them after the installation) and the end records (a record
// appended to a whole log is followed by an end record again, which covers every line before it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tutils/MD5.h"

class ActionLogDigest {
 public:
  ActionLogDigest();
  // Adds one line (read back without its line end) when it counts.
  void addLine(const std::string& line);
  // The digest of the lines added so far.
  std::string hex() const;

 private:
  TUtils::MD5 context_;
};

// Whether the line counts in the digest.
bool countsInActionLogDigest(const std::string& line);

// The digest of the log's lines: of the file from its start (its position is put back), "" when it
// cannot be read.
std::string actionLogDigestOfFile(FILE* file);
std::string actionLogDigestOfLines(const std::vector<std::string>& lines);

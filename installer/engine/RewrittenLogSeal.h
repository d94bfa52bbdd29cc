// What vouches for an action log that the engine writes anew around a new variables block
// (Installer::rewriteLogVariables): the log's end record carries the digest of its lines, the
// variables block's among them, and the product's registration keeps that digest. Both belong to
// the layers that know the log's format and the registration; the engine asks them through this
// interface. The rewrite goes, as every change of a vouched log does: the new log's digest is
// registered as pending before the log is replaced, and becomes the registration's own after.
#pragma once

#include <string>

class RewrittenLogSeal {
 public:
  virtual ~RewrittenLogSeal() = default;
  // Before the log at logPath (the old log, still there) is replaced by `bytes` (the new log, whose
  // last line is still the old log's last line): checks that the old log is one that may be
  // vouched for (whole, and vouched for by the registration where one keeps its digest), gives
  // `bytes` the end record of its own lines in place of the old one, and registers the new digest
  // as pending. False, with the reason in *why, when the log must stay as it is.
  virtual bool prepare(const std::string& logPath, std::string* bytes, std::string* why) = 0;
  // After the new log took the old one's place: its digest becomes the registration's own. The
  // reason of a failure in *why ("" when done); the pending digest vouches for the log meanwhile.
  virtual void placed(std::string* why) = 0;
  // After a prepare whose log did not take the old one's place: the registration vouches for the
  // old log alone again.
  virtual void withdrawn() = 0;
};

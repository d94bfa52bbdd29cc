// The install log that a Registry action outside the copy step (a post-install action, a button, a
// trigger) appends its records to, after the installation wrote and closed it.
//
// A whole log (one with a format line and an end record) stays whole: each record appended is
// followed by an end record again. Where the product's registration vouches for the log
// (RegisteredLogDigest.h), it vouches for it at every point of an append, so that a stop anywhere
// leaves a log the registered uninstallation replays: the digest the log will have is registered
// as pending first, then the record and its end record reach the file in one write and are forced
// to disk, then that digest becomes the registration's own. Taking records back (their change was
// not made) goes the same way. A record whose digest the registration cannot take is not written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "actions/logs/ActionLogDigest.h"
#include "tutils/ErrorChain.h"

class PConsole;
class PFileConsole;

class AppendedLog {
 public:
  explicit AppendedLog(PFileConsole& sink) : sink_(sink) {}
  AppendedLog(const AppendedLog&) = delete;
  AppendedLog& operator=(const AppendedLog&) = delete;
  // Closes the sink when this opened it.
  ~AppendedLog();

  // Opens the sink on the log at `path` to append to it, `product` (may be empty) being the
  // registered product that vouches for it: true when open.
  bool open(const std::string& path, const std::string& product);
  // Called before each append with the bytes about to be appended, so that the run's journal that
  // named the log can note what the log will be first: false keeps the record from being written.
  // (Taking records back returns the log to bytes it had before.)
  void setBeforeAppend(std::function<bool(const std::string& appended)> noted) {
    beforeAppend_ = std::move(noted);
  }
  bool isOpen() const { return open_; }
  void close();

  // Appends one record (and the end record of a whole log) and forces it to disk: true when it is
  // there. The reason of a failure, or of a registration that could not follow, in error().
  bool append(const std::function<TUtils::ErrorChain(PConsole&)>& write);
  // Where the log ends now: a point takeBack can return to.
  int64_t mark();
  // Takes back the records appended after the mark: true when the log ends there again.
  bool takeBack(int64_t at);

  const std::string& error() const { return error_; }

 private:
  PFileConsole& sink_;
  std::string path_;
  std::string product_;
  bool open_ = false;
  bool whole_ = false;      // the log is whole: each record is followed by an end record
  ActionLogDigest digest_;  // of the log's lines as they are
  std::map<int64_t, ActionLogDigest> marks_;
  std::function<bool(const std::string& appended)> beforeAppend_;
  std::string error_;
};

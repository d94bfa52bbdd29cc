// The copy step's action log while it is being written: the engine's sink on a temporary file.
//
// The log is what uninstallation and the revert of a failed installation undo, so it must never
// name a change that was not made, nor hold half a record (a record cut inside its path would make
// the undo delete another file). A record therefore counts only when it reached the file whole;
// its change is made only after that. After the first failed write (a full disk) nothing more is
// written, and closing cuts the file back to the end of the last whole record.
//
// A record whose change waits for the next sync (a new file of the copy step's batch) may be held
// in memory instead (recordHeld): the held records reach the file in one write with the next
// record written at once, or at the sync, before it; a change is made only once its record is in
// the file. A kill loses only held records, whose changes were not made yet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tutils/ErrorChain.h"

class PConsole;
class PFileConsole;

class InstallLogWriter {
 public:
  explicit InstallLogWriter(PFileConsole& sink) : sink_(sink) {}
  InstallLogWriter(const InstallLogWriter&) = delete;
  InstallLogWriter& operator=(const InstallLogWriter&) = delete;
  // Closes the log when it is still open.
  ~InstallLogWriter();

  // Creates (or empties) the file and opens the sink on it for records: 0 or the Windows error.
  int open(const char* path);
  // Writes one record (or header line) with the writer: true when it reached the file whole. False
  // when the writer refused it (the reason in error()), when a write failed, or after an earlier
  // failed write (nothing is written then).
  bool record(const std::function<TUtils::ErrorChain(PConsole&)>& write);
  // Like record, but the record is held in memory until the next record written at once, sync(),
  // finish() or close() writes it (a sink with its own time-stamp prefix writes it at once). For a
  // record whose change is made only after the next sync: it saves a write per record. A failed
  // write of held records breaks the log as a failed record does.
  bool recordHeld(const std::function<TUtils::ErrorChain(PConsole&)>& write);
  // Writes the end record (writeLogEndRecord) after every record and forces the log to disk: true
  // when it is there. A log that lost a record gets none (false).
  bool finish();
  // Closes the sink; a log with a failed write is cut back after its last whole record. True when
  // every record reached the file and the file was closed and cut as needed.
  bool close();

  // Where the log ends after its last whole record (held ones counted): a point cutBack can return
  // to.
  int64_t mark() const { return goodSize_; }
  // Takes back every record written after the mark, whose change was then not made: true when the
  // file ends at the mark again (a record names only what the run changed).
  bool cutBack(int64_t mark);
  // Forces the records written so far to disk: true when they are there (a log not written to or
  // cut since its last sync is not synced again). The records that name a change of something
  // that existed before are synced before that change is made; the others when their stage ends.
  bool sync();

  bool broken() const { return broken_; }
  const std::string& path() const { return path_; }
  // Text of the last refusal or failure ("" when there was none).
  const std::string& error() const { return error_; }

 private:
  PFileConsole& sink_;
  std::string path_;
  int64_t goodSize_ = 0;
  bool open_ = false;
  bool broken_ = false;
  std::string error_;
  std::string held_;              // the held records, in order (goodSize_ - written_ bytes)
  std::vector<size_t> heldEnds_;  // where each held record ends in held_
  int64_t written_ = 0;           // where the file ends: goodSize_ less the held bytes
  bool unsynced_ = false;         // written or cut since the last sync

  bool put(const std::function<TUtils::ErrorChain(PConsole&)>& write, bool hold);
  // Writes the held records, and `text` after them, in one write: false (the log broken, the
  // held records dropped) when it failed.
  bool writeOut(const std::string& text);
};

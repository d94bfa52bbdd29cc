#include "actions/InstallLogWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/SystemErrorText.h"
#include "engine/TestHoldPoint.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/logs/GatheredRecord.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileConsole.h"

namespace {

// The system's reason of the sink's failed write (none when it did not tell one).
std::string writeFailure(const PFileConsole& sink) {
  const unsigned code = sink.writeErrorCode();
  return code != 0 ? ": " + systemErrorText(code) : std::string();
}

// Cuts a file to its first `size` bytes: true on success.
bool cutFile(const std::string& path, int64_t size) {
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "r+b"));
  if (!file || std::fseek(file.get(), static_cast<long>(size), SEEK_SET) != 0) return false;
  const bool cut = plat::truncateFileHere(file.get());
  return file.close() && cut;
}

}  // namespace

InstallLogWriter::~InstallLogWriter() {
  if (open_) close();
}

int InstallLogWriter::open(const char* path) {
  path_ = path ? path : "";
  goodSize_ = 0;
  broken_ = false;
  error_.clear();
  const int rc = openActionLogSink(sink_, path, 0);
  open_ = rc == 0;
  // The records are counted from the file's size: it is made empty.
  held_.clear();
  heldEnds_.clear();
  if (open_) goodSize_ = std::max<int64_t>(0, sink_.size());
  written_ = goodSize_;
  unsynced_ = false;
  if (!open_) {
    broken_ = true;
    error_ = "The install log " + path_ +
             " cannot be created: " + systemErrorText(static_cast<unsigned>(rc));
  }
  return rc;
}

bool InstallLogWriter::record(const std::function<TUtils::ErrorChain(PConsole&)>& write) {
  return put(write, false);
}

bool InstallLogWriter::recordHeld(const std::function<TUtils::ErrorChain(PConsole&)>& write) {
  return put(write, true);
}

bool InstallLogWriter::put(const std::function<TUtils::ErrorChain(PConsole&)>& write, bool hold) {
  if (!open_ || broken_) return false;
  sink_.clearWriteError();
  // A time-stamp prefix is the sink's own (the action log has none): such a sink is written to
  // directly, after the records held before.
  const bool gather = (sink_.prefixFlags & kPrefixTimeStamp) == 0;
  if (!gather && !writeOut(std::string())) return false;
  GatheredRecord gathered(sink_);
  TUtils::ErrorChain refused = write(gather ? static_cast<PConsole&>(gathered) : sink_);
  if (!refused.isEmpty()) {
    error_ = refused.toString().text();
    return false;
  }
  if (gather) {
    sink_.lineCounter = gathered.lineCounter;
    if (hold) {
      held_ += gathered.text();
      heldEnds_.push_back(held_.size());
      goodSize_ += static_cast<int64_t>(gathered.text().size());
      return true;
    }
    // A gathered record goes out whole at the end of the file (the sink writes every byte or
    // fails), so the file's size is known without asking the file system for it at each record.
    if (!writeOut(gathered.text())) return false;
    goodSize_ = written_;
  } else {
    // The sink's file is unbuffered: a failed write shows at once.
    if (sink_.hasWriteError()) {
      broken_ = true;
      error_ = "Writing the install log " + path_ + " failed" + writeFailure(sink_);
      return false;
    }
    const int64_t size = sink_.size();
    if (size < goodSize_) {
      broken_ = true;
      error_ = "The install log cannot be measured";
      return false;
    }
    goodSize_ = written_ = size;
    unsynced_ = true;
  }
  testHoldPoint("record");
  return true;
}

bool InstallLogWriter::writeOut(const std::string& text) {
  if (held_.empty() && text.empty()) return true;
  const size_t records = heldEnds_.size();
  const std::string* out = &text;
  if (!held_.empty()) {
    held_ += text;
    out = &held_;
  }
  sink_.write(out->data(), static_cast<int>(out->size()));
  const int64_t size = static_cast<int64_t>(out->size());
  const bool failed = sink_.hasWriteError();
  held_.clear();
  heldEnds_.clear();
  if (failed) {
    // The held records never reached the file whole: their changes are not made, and the log
    // ends where its last whole write did.
    broken_ = true;
    error_ = "Writing the install log " + path_ + " failed" + writeFailure(sink_);
    goodSize_ = written_;
    return false;
  }
  written_ += size;
  unsynced_ = true;
  for (size_t i = 0; i < records; ++i) testHoldPoint("record");
  return true;
}

bool InstallLogWriter::cutBack(int64_t mark) {
  if (!open_ || broken_ || mark > goodSize_) return false;
  if (mark == goodSize_) return true;
  if (mark >= written_) {
    // Only held records go: they never reached the file.
    held_.resize(static_cast<size_t>(mark - written_));
    while (!heldEnds_.empty() && heldEnds_.back() > held_.size()) heldEnds_.pop_back();
    goodSize_ = mark;
    return true;
  }
  held_.clear();
  heldEnds_.clear();
  const int cut = sink_.cutAt(mark);
  if (cut != 0) {
    broken_ = true;
    error_ = "The install log " + path_ + " cannot be cut back" +
             (cut > 0 ? ": " + systemErrorText(static_cast<unsigned>(cut)) : std::string());
    goodSize_ = written_;
    return false;
  }
  goodSize_ = written_ = mark;
  unsynced_ = true;
  return true;
}

bool InstallLogWriter::sync() {
  if (!open_ || broken_) return false;
  if (!writeOut(std::string())) return false;
  // Nothing written or cut since the last sync: the disk holds it all.
  if (!unsynced_) return true;
  if (sink_.flush() != 0) {
    const std::string reason = systemErrorText(plat::winErrorFromErrno(errno));
    broken_ = true;
    error_ = "The install log " + path_ + " cannot be forced to disk: " + reason;
    return false;
  }
  unsynced_ = false;
  return true;
}

bool InstallLogWriter::finish() {
  // The end record carries the digest of the lines written before it, read back from the file.
  std::string digest;
  // The sink writes through to the file (it keeps no buffer): the file holds every line here.
  if (open_ && !broken_ && writeOut(std::string())) {
    plat::FileHandle written(TUtils::fopenUtf8(path_.c_str(), "rb"));
    digest = actionLogDigestOfFile(written.get());
  }
  if (!record([&digest](PConsole& sink) { return writeLogEndRecord(sink, digest); }) || !sync()) {
    if (error_.empty()) error_ = "The install log cannot be finished";
    return false;
  }
  return true;
}

bool InstallLogWriter::close() {
  if (!open_) return !broken_;
  if (!broken_) writeOut(std::string());
  open_ = false;
  // A log synced since its last write is on disk as it is.
  if (unsynced_) sink_.flush();
  const bool clean = !sink_.hasWriteError();
  if (!clean && error_.empty()) {
    error_ = "Writing the install log " + path_ + " failed" + writeFailure(sink_);
  }
  sink_.close();
  if (!clean) broken_ = true;
  if (broken_ && !cutFile(path_, goodSize_)) return false;
  return !broken_;
}

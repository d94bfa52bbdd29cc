#include "actions/InstallLogWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/TestHoldPoint.h"
#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogWriter.h"
#include "plat/FileHandle.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileConsole.h"

namespace {

// What a record's writer writes, gathered so that the record reaches the log in one write: the
// log's file is unbuffered, and each piece of each line would be a system call of its own. The
// record is written as the sink would write it (its prefixes and line counter).
class GatheredRecord : public PConsole {
 public:
  explicit GatheredRecord(const PConsole& sink) {
    prefixFlags = sink.prefixFlags;
    lineCounter = sink.lineCounter;
    enabled = sink.enabled;
  }
  void write(const char* text, int length) override {
    if (length > 0) text_.append(text, static_cast<size_t>(length));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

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
  if (open_) goodSize_ = std::max<int64_t>(0, sink_.size());
  if (!open_) {
    broken_ = true;
    error_ = "The install log cannot be created";
  }
  return rc;
}

bool InstallLogWriter::record(const std::function<TUtils::ErrorChain(PConsole&)>& write) {
  if (!open_ || broken_) return false;
  sink_.clearWriteError();
  // A time-stamp prefix is the sink's own (the action log has none): such a sink is written to
  // directly.
  const bool gather = (sink_.prefixFlags & kPrefixTimeStamp) == 0;
  GatheredRecord gathered(sink_);
  TUtils::ErrorChain refused = write(gather ? static_cast<PConsole&>(gathered) : sink_);
  if (!refused.isEmpty()) {
    error_ = refused.toString().text();
    return false;
  }
  if (gather) {
    sink_.lineCounter = gathered.lineCounter;
    if (!gathered.text().empty()) {
      sink_.write(gathered.text().data(), static_cast<int>(gathered.text().size()));
    }
  }
  // The sink's file is unbuffered: a failed write shows at once.
  if (sink_.hasWriteError()) {
    broken_ = true;
    error_ = "Writing the install log failed";
    return false;
  }
  // A gathered record went out whole at the end of the file (the sink writes every byte or fails),
  // so the file's size is known without asking the file system for it at each record.
  const int64_t size =
      gather ? goodSize_ + static_cast<int64_t>(gathered.text().size()) : sink_.size();
  if (size < goodSize_) {
    broken_ = true;
    error_ = "The install log cannot be measured";
    return false;
  }
  goodSize_ = size;
  testHoldPoint("record");
  return true;
}

bool InstallLogWriter::cutBack(int64_t mark) {
  if (!open_ || broken_ || mark > goodSize_) return false;
  if (mark == goodSize_) return true;
  if (sink_.cutAt(mark) != 0) {
    broken_ = true;
    error_ = "The install log cannot be cut back";
    return false;
  }
  goodSize_ = mark;
  return true;
}

bool InstallLogWriter::sync() {
  if (!open_ || broken_) return false;
  if (sink_.flush() != 0) {
    broken_ = true;
    error_ = "The install log cannot be forced to disk";
    return false;
  }
  return true;
}

bool InstallLogWriter::finish() {
  // The end record carries the digest of the lines written before it, read back from the file.
  std::string digest;
  if (open_ && !broken_ && sink_.flush() == 0) {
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
  open_ = false;
  sink_.flush();
  const bool clean = !sink_.hasWriteError();
  sink_.close();
  if (!clean) broken_ = true;
  if (broken_ && !cutFile(path_, goodSize_)) return false;
  return !broken_;
}

#include "actions/wini/AppendedLog.h"

#include <cstdio>

#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/logs/GatheredRecord.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileConsole.h"

AppendedLog::~AppendedLog() { close(); }

bool AppendedLog::open(const std::string& path, const std::string& product) {
  close();
  path_ = path;
  product_ = product;
  whole_ = false;
  digest_ = ActionLogDigest();
  marks_.clear();
  {
    plat::FileHandle existing(TUtils::fopenUtf8(path.c_str(), "rb"));
    if (existing) {
      const ActionLogEnding ending = readActionLogEnding(existing.get());
      whole_ = ending.formatLine && ending.whole;
      std::rewind(existing.get());
      std::string line;
      while (whole_ && readActionLogLine(existing.get(), &line)) digest_.addLine(line);
      // A log that cannot be read back whole gets no end record it could not vouch for.
      if (std::ferror(existing.get())) whole_ = false;
    }
  }
  open_ = openActionLogSink(sink_, path.c_str(), 1) == 0;
  return open_;
}

void AppendedLog::close() {
  if (open_) sink_.close();
  open_ = false;
}

bool AppendedLog::append(const std::function<TUtils::ErrorChain(PConsole&)>& write) {
  error_.clear();
  if (!open_) return true;
  GatheredRecord gathered(sink_);
  const TUtils::ErrorChain refused = write(gathered);
  if (!refused.isEmpty()) {
    error_ = refused.toString().text();
    return false;
  }
  std::string text = gathered.text();
  ActionLogDigest next = digest_;
  std::string nextHex;
  if (whole_) {
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      next.addLine(line);
      at = end + 1;
    }
    nextHex = next.hex();
    text.append(actionLogWord(kWordLogEnd)).append("\t").append(nextHex).append("\r\n");
  }
  if (beforeAppend_ && !beforeAppend_(text)) {
    error_ = "The run's journal cannot name the install log " + path_ + " as it will be; the " +
             "record is not written";
    return false;
  }
  if (whole_) {
    // The registration vouches for the log the append makes before the log is changed.
    if (!registerPendingLogDigest(product_.c_str(), nextHex)) {
      error_ = "The registration of \"" + product_ + "\" cannot take the log's next digest; the " +
               "record is not written";
      return false;
    }
  }
  const int64_t size = sink_.size();
  sink_.clearWriteError();
  sink_.write(text.data(), static_cast<int>(text.size()));
  if (sink_.hasWriteError() || sink_.flush() != 0) {
    // What reached the file of it goes again; the registration vouches for the log as it was.
    if (size >= 0 && sink_.cutAt(size) == 0 && sink_.flush() == 0 && whole_) {
      updateRegisteredLogDigest(product_.c_str(), digest_.hex());
    }
    error_ = "The record could not be written to the install log " + path_;
    return false;
  }
  if (!whole_) return true;
  digest_ = next;
  if (!updateRegisteredLogDigest(product_.c_str(), nextHex)) {
    // Its pending digest vouches for the log still.
    error_ = "The registration of \"" + product_ + "\" could not take the log's new digest";
  }
  return true;
}

int64_t AppendedLog::mark() {
  if (!open_) return 0;
  const int64_t size = plat::fileSize(path_);
  if (whole_ && size >= 0) marks_[size] = digest_;
  return size;
}

bool AppendedLog::takeBack(int64_t at) {
  error_.clear();
  if (!open_ || at < 0) return true;
  const auto marked = marks_.find(at);
  if (whole_ && marked == marks_.end()) {
    error_ = "The install log " + path_ + " cannot be cut back to a point it was not at";
    return false;
  }
  const std::string hex = whole_ ? marked->second.hex() : std::string();
  // The log as it will be is vouched for before it is cut; the records stay when it cannot be (they
  // name a change that was not made, which the uninstallation finds undone).
  if (whole_ && !registerPendingLogDigest(product_.c_str(), hex)) {
    error_ = "The registration of \"" + product_ + "\" cannot take the log's earlier digest; the " +
             "records are kept";
    return false;
  }
  if (sink_.cutAt(at) != 0 || sink_.flush() != 0) {
    error_ = "The install log " + path_ + " could not be cut back";
    return false;
  }
  if (!whole_) return true;
  digest_ = marked->second;
  if (!updateRegisteredLogDigest(product_.c_str(), hex)) {
    error_ = "The registration of \"" + product_ + "\" could not take the log's digest";
  }
  return true;
}

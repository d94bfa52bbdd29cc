/*
 * Sends console output to a heap-allocated PFileStream that the console owns from open until close
 * or destruction. Because write returns nothing, its failures are kept in a sticky flag and code.
 */
#include "tutils/PFileConsole.h"

#include <cerrno>

#include "plat/Errors.h"

PFileConsole::~PFileConsole() {
  delete stream_;
  stream_ = nullptr;
}

void PFileConsole::failWrite(unsigned code) {
  // A later failure must not hide the cause, so only the first code is stored.
  if (!writeError_) writeErrorCode_ = code;
  writeError_ = true;
}

int PFileConsole::open(const char* name, int mode) {
  flushFlag = 0;
  writeError_ = false;
  writeErrorCode_ = 0;
  close();
  // The stream is kept even if opening fails; later writes then record an invalid handle.
  stream_ = new PFileStream();
  return stream_->openForWrite(name, mode);
}

int PFileConsole::close() {
  if (!stream_) return 0;
  if (stream_->isOpen()) stream_->close();
  delete stream_;
  stream_ = nullptr;
  return 0;
}

void PFileConsole::write(const char* text, int length) {
  if (!stream_) return;
  if (!stream_->isOpen()) {
    failWrite(plat::ERROR_INVALID_HANDLE);
    return;
  }
  const char* p = text;
  int left = length;
  while (left > 0) {
    uint32_t n = 0;
    int rc = stream_->write(p, static_cast<uint32_t>(left), &n);
    // Zero bytes without an error would loop forever, so this counts as failure too, with code 0.
    if (rc != 0 || n == 0) {
      failWrite(rc != 0 ? static_cast<unsigned>(rc) : 0);
      return;
    }
    p += n;
    left -= static_cast<int>(n);
  }
  if (flushFlag && stream_->flush() != 0) failWrite(plat::winErrorFromErrno(errno));
}

int PFileConsole::flush() { return stream_ ? stream_->flush() : 0; }

int PFileConsole::cutAt(int64_t size) {
  if (!stream_ || !stream_->isOpen()) return -1;
  // truncate cuts at the current position, so the seek must come first.
  const int rc = stream_->seek(size);
  return rc != 0 ? rc : stream_->truncate();
}

bool PFileConsole::isOpen() { return stream_ && stream_->isOpen(); }

int64_t PFileConsole::size() { return isOpen() ? stream_->size() : -1; }

// A log console that writes into a file.
#pragma once

#include "tutils/PConsole.h"
#include "tutils/PFileStream.h"

class PFileConsole : public PConsole {
 public:
  PFileConsole() = default;
  // Deletes the stream (closing its file).
  ~PFileConsole() override;

  // Sets the flush flag and the error flag to 0, closes, and opens the file with
  // PFileStream::openForWrite (mode 0 creates or empties it, mode 1 appends): 0 or the Windows
  // error.
  int open(const char* name, int mode) override;
  // Closes and deletes the stream; nothing when there is none. Returns 0.
  int close() override;
  // Writes every byte, repeating partial writes; a failure sets the sticky error flag. Nothing
  // when there is no stream. With the flush flag set, each write is followed by a flush.
  void write(const char* text, int length) override;

  // Flushes the stream when there is one (its file is forced to disk): 0, or -1.
  int flush();
  // Cuts the file to its first `size` bytes and goes on writing there: 0, or a Windows error (-1
  // without a stream).
  int cutAt(int64_t size);
  // True when there is a stream and it is open.
  bool isOpen();
  // The size of the file written (of its open handle, whatever its name now); -1 without an open
  // stream or when it cannot be read.
  int64_t size();
  // True once a write has failed since the last open; clearWriteError resets it.
  bool hasWriteError() const { return writeError_; }
  void clearWriteError() {
    writeError_ = false;
    writeErrorCode_ = 0;
  }
  // The Windows error number of the first failed write or flush since the last open or
  // clearWriteError (ERROR_DISK_FULL for a full disk); 0 when none failed or none was told.
  unsigned writeErrorCode() const { return writeErrorCode_; }

  // When non-zero, every write is followed by a flush of the stream.
  int flushFlag = 0;

 private:
  PFileStream* stream_ = nullptr;
  bool writeError_ = false;
  unsigned writeErrorCode_ = 0;
  // Sets the error flag, keeping the first error number.
  void failWrite(unsigned code);
};

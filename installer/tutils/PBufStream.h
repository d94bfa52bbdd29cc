// A stream over one memory buffer that never grows.
#pragma once

#include <cstdint>

#include "tutils/PStream.h"

class PBufStream : public PStream {
 public:
  PBufStream() = default;
  ~PBufStream() override;

  // Position 0 and one more open (each open rewinds); 0.
  int open() override;
  int close() override;
  int flush() override;
  // Takes min(count, size - position) bytes at the position; always 0.
  int write(const void* bytes, uint32_t count, uint32_t* written) override;
  // Gives min(count, size - position) bytes (0 at the end); always 0.
  int read(void* buffer, uint32_t count, uint32_t* got) override;
  // -1 for a position below 0 or beyond the size.
  int seek(int64_t position) override;
  int seekBy(int64_t distance) override;
  // Distance n back from the last byte: position size - n - 1 (0 puts it on the last byte); -1 when
  // n is negative or that position would lie before the start.
  int seekFromEnd(int64_t distance) override;
  int64_t size() override { return size_; }
  int64_t tell() override { return position_; }
  bool atEnd() override { return position_ >= size_; }
  int isOpen() override { return openCount_; }

  // Frees an owned buffer, then reads and writes the caller's bytes without owning them; the
  // position stays. 0.
  int attach(char* buffer, uint32_t size);
  // Frees an owned buffer and makes an owned one of n bytes (zeroed); position 0.
  void allocate(uint32_t n);
  char* buffer() { return buffer_; }
  int64_t bufferSize() const { return size_; }

 private:
  void freeOwned();

  int openCount_ = 0;
  int64_t position_ = 0;
  char* buffer_ = nullptr;
  int64_t size_ = 0;
  bool owned_ = true;
};

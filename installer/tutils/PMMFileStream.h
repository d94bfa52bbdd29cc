// A stream over a mapped view of a file, made by PFileMapping::createView (or mapView on a mapping
// in hand). Reads and writes stay inside the requested range; a view may start at any offset: the
// mapping starts at the allocation granularity below it and the stream skips the difference.
#pragma once

#include <cstdint>

#include "plat/MappedFile.h"
#include "tutils/PFileStream.h"

class PMMFileStream : public PFileStream {
 public:
  PMMFileStream() = default;
  // Closes the view, then the file stream.
  ~PMMFileStream() override;

  // Maps `length` bytes of the mapping from `offset` (read-only or writable). -1 for a negative
  // offset or length or no mapping; the Windows error when the view cannot be mapped; 0.
  int mapView(const plat::FileMapping* mapping, int64_t offset, int64_t length, bool readOnly);

  // 0 when mapped, -1 otherwise.
  int open() override;
  // Writes a writable view back, unmaps it and rewinds: 0 or the Windows error (0 when unmapped).
  int close() override;
  // Writes the view's changes to the file: -1 when unmapped, else 0 or the Windows error.
  int flush() override;
  // -1 when unmapped, read-only, or position + count beyond the length (nothing moves); else
  // copies count bytes. 0.
  int write(const void* bytes, uint32_t count, uint32_t* written) override;
  // -1 when unmapped or position + count beyond the length (nothing moves); else 0.
  int read(void* buffer, uint32_t count, uint32_t* got) override;
  // -1 when unmapped, below 0 or not below the length.
  int seek(int64_t position) override;
  int seekBy(int64_t distance) override;
  // Moves to length - distance; -1 when unmapped or the distance is below 0 or beyond the length.
  int seekFromEnd(int64_t distance) override;
  // The length (-1 when unmapped).
  int64_t size() override;
  // The position (-1 when unmapped).
  int64_t tell() override;
  // True when unmapped or at the length.
  bool atEnd() override;
  int truncate() override { return -1; }
  int isOpen() override { return openCount_; }
  // A view stream has no file of its own to open or measure: -1.
  int openForWrite(const char* name, int mode) override;
  int64_t fileSize(const char* name) override;

  // The first byte of the requested range, null when unmapped.
  const char* data() const { return base_ ? base_ + viewOffset_ : nullptr; }

 private:
  plat::MappedView view_;
  char* base_ = nullptr;  // the mapped start
  int64_t position_ = 0;
  int64_t viewOffset_ = 0;  // how far the requested start lies behind the mapped start
  int64_t length_ = 0;      // the requested length
  bool readOnly_ = true;
  int openCount_ = 0;
};

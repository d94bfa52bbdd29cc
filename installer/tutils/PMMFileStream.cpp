/*
 * Serves the stream calls from a mapped view, with base_ as the sign that a view exists. mapView
 * sets the range and rewinds; reads, writes and seeks then work on position_ alone, relative to
 * the requested start, and viewOffset_ is added only when memory is touched.
 */
#include "tutils/PMMFileStream.h"

#include <cstring>

#include "plat/Errors.h"

PMMFileStream::~PMMFileStream() { close(); }

int PMMFileStream::mapView(const plat::FileMapping* mapping, int64_t offset, int64_t length,
                           bool readOnly) {
  // Bad arguments are refused before close, so the current view survives them.
  if (!mapping || length < 0 || offset < 0) return -1;
  close();
  // The granularity is the same for the whole process; plat reads it once.
  const int64_t granularity = static_cast<int64_t>(plat::allocationGranularity());
  // Views must start on a granularity boundary. With 65536, offset 70000 and length 100 map 4564
  // bytes from 65536, and viewOffset is 4464.
  int64_t viewOffset = offset % granularity;
  if (!view_.map(*mapping, static_cast<uint64_t>(offset - viewOffset),
                 static_cast<uint64_t>(length + viewOffset), !readOnly))
    return static_cast<int>(plat::lastError());
  base_ = view_.data();
  viewOffset_ = viewOffset;
  length_ = length;
  position_ = 0;
  readOnly_ = readOnly;
  ++openCount_;
  return 0;
}

int PMMFileStream::open() { return base_ ? 0 : -1; }

int PMMFileStream::close() {
  if (!base_) return 0;
  if (!readOnly_) view_.flush();
  bool unmapped = view_.unmap();
  // Cleared even when unmapping failed, so a second close does nothing.
  base_ = nullptr;
  position_ = 0;
  if (!unmapped) return static_cast<int>(plat::lastError());
  --openCount_;
  return 0;
}

int PMMFileStream::flush() {
  if (!base_) return -1;
  return view_.flush() ? 0 : static_cast<int>(plat::lastError());
}

int PMMFileStream::write(const void* bytes, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  // A read-only view refuses writes instead of faulting on its protected pages.
  if (!base_ || readOnly_ || position_ + count > length_) return -1;
  if (count) std::memcpy(base_ + viewOffset_ + position_, bytes, count);
  position_ += count;
  if (written) *written = count;
  return 0;
}

// All or nothing, unlike a file read: 20 bytes asked at position 90 of 100 give -1 and got = 0.
int PMMFileStream::read(void* buffer, uint32_t count, uint32_t* got) {
  if (got) *got = 0;
  if (!base_ || position_ + count > length_) return -1;
  if (count) std::memcpy(buffer, base_ + viewOffset_ + position_, count);
  position_ += count;
  if (got) *got = count;
  return 0;
}

int PMMFileStream::seek(int64_t position) {
  // The end itself is refused: with length 100, seek(100) fails, while seekFromEnd(0) moves there.
  if (!base_ || position < 0 || position >= length_) return -1;
  position_ = position;
  return 0;
}

int PMMFileStream::seekBy(int64_t distance) {
  // Bounds the distance before the addition; seek then checks the resulting position.
  if (!base_ || distance < -length_ || distance > length_) return -1;
  return seek(position_ + distance);
}

int PMMFileStream::seekFromEnd(int64_t distance) {
  if (!base_ || distance < 0 || distance > length_) return -1;
  position_ = length_ - distance;
  return 0;
}

int64_t PMMFileStream::size() { return base_ ? length_ : -1; }

int64_t PMMFileStream::tell() { return base_ ? position_ : -1; }

bool PMMFileStream::atEnd() { return !base_ || position_ == length_; }

int PMMFileStream::openForWrite(const char*, int) { return -1; }

int64_t PMMFileStream::fileSize(const char*) { return -1; }

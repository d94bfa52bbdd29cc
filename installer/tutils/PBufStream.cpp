/*
 * Reads and writes one fixed memory buffer through a single shared position, cutting each transfer
 * to the bytes left instead of growing or failing. The buffer is either made here by allocate or
 * lent by attach, and owned_ decides whether it is deleted.
 */
#include "tutils/PBufStream.h"

#include <algorithm>
#include <cstring>

PBufStream::~PBufStream() { freeOwned(); }

void PBufStream::freeOwned() {
  if (owned_) delete[] buffer_;
  buffer_ = nullptr;
}

int PBufStream::open() {
  position_ = 0;
  ++openCount_;
  return 0;
}

int PBufStream::close() {
  --openCount_;
  return 0;
}

int PBufStream::flush() { return 0; }

int PBufStream::write(const void* bytes, uint32_t count, uint32_t* written) {
  // The position may lie beyond the size after attach to a smaller buffer, which counts as no
  // room. At position 8 of 10, a count of 5 transfers 2 bytes and still returns 0, so callers must
  // look at written.
  int64_t room = position_ < size_ ? size_ - position_ : 0;
  uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, room));
  if (n > 0) std::memcpy(buffer_ + position_, bytes, n);
  position_ += n;
  if (written) *written = n;
  return 0;
}

int PBufStream::read(void* out, uint32_t count, uint32_t* got) {
  int64_t left = position_ < size_ ? size_ - position_ : 0;
  uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, left));
  if (n > 0) std::memcpy(out, buffer_ + position_, n);
  position_ += n;
  if (got) *got = n;
  return 0;
}

int PBufStream::seek(int64_t position) {
  if (position < 0 || position > size_) return -1;
  position_ = position;
  return 0;
}

int PBufStream::seekBy(int64_t distance) { return seek(position_ + distance); }

int PBufStream::seekFromEnd(int64_t distance) {
  // With size 10, distances 0 to 9 give positions 9 to 0; an empty buffer refuses every distance.
  if (distance < 0 || distance > size_ - 1) return -1;
  position_ = size_ - distance - 1;
  return 0;
}

int PBufStream::attach(char* buffer, uint32_t size) {
  freeOwned();
  buffer_ = buffer;
  size_ = size;
  owned_ = false;
  return 0;
}

void PBufStream::allocate(uint32_t n) {
  freeOwned();
  buffer_ = new char[n]();
  size_ = n;
  owned_ = true;
  position_ = 0;
}

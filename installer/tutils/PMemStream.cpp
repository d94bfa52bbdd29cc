/*
 * Keeps the content in a linked chain of equal blocks, with position_ as the place in the content
 * and current_ as the block that holds it. Write, read and seek move the two together; write also
 * lengthens the chain and raises size_. Closing and reopening keep the blocks and the size, while
 * reset empties the stream.
 */
#include "tutils/PMemStream.h"

#include <cstring>

PMemStream::PMemStream(int blockSize)
    : blockSize_(blockSize > 0 ? blockSize : kMemStreamDefaultBlock) {}

PMemStream::~PMemStream() { freeBlocks(); }

PMemStream::Block* PMemStream::newBlock() const {
  Block* b = new Block;
  b->data = new char[static_cast<size_t>(blockSize_)];
  return b;
}

void PMemStream::freeBlocks() {
  for (Block* b = first_; b;) {
    // The link is saved first, because it goes with the block.
    Block* next = b->next;
    delete[] b->data;
    delete b;
    b = next;
  }
  first_ = nullptr;
  current_ = nullptr;
}

int PMemStream::blockCount() const {
  int n = 0;
  for (Block* b = first_; b; b = b->next) ++n;
  return n;
}

int PMemStream::open() {
  if (open_) return -1;
  current_ = first_;
  position_ = 0;
  open_ = 1;
  return 0;
}

int PMemStream::close() {
  open_ = 0;
  return 0;
}

int PMemStream::write(const void* bytes, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (count == 0) return 0;
  if (!first_) first_ = newBlock();
  // A stream opened while it had no blocks has a null current block; seek finds it again from the
  // position.
  if (!current_) {
    int rc = seek(position_);
    if (rc != 0) return rc;
    if (!current_) current_ = first_;
  }
  const char* src = static_cast<const char*>(bytes);
  // With blocks of 4 and position 6, the offset is 2 and the room 2, so 5 bytes go in as chunks of
  // 2 and 3.
  int64_t offset = position_ % blockSize_;
  uint32_t remaining = count;
  while (remaining > 0) {
    int64_t room = blockSize_ - offset;
    uint32_t chunk = remaining < room ? remaining : static_cast<uint32_t>(room);
    std::memcpy(current_->data + offset, src, chunk);
    src += chunk;
    remaining -= chunk;
    position_ += chunk;
    offset += chunk;
    if (offset == blockSize_) {  // the position moved into the next block
      // This runs even when no bytes remain, so that a position at the end of a full block has a
      // block: 4 bytes in blocks of 4 leave a chain of two. An existing next block is reused.
      if (!current_->next) current_->next = newBlock();
      current_ = current_->next;
      offset = 0;
    }
  }
  // Overwriting inside the content leaves the size as it is.
  if (position_ > size_) size_ = position_;
  if (written) *written = count;
  return 0;
}

int PMemStream::read(void* buffer, uint32_t count, uint32_t* got) {
  if (got) *got = 0;
  int64_t available = size_ - position_;
  if (available <= 0 || count == 0) return 0;
  uint32_t n = count < available ? count : static_cast<uint32_t>(available);
  char* dst = static_cast<char*>(buffer);
  int64_t offset = position_ % blockSize_;
  uint32_t done = 0;
  while (done < n) {
    if (!current_) {
      if (got) *got = done;
      return -1;
    }
    int64_t room = blockSize_ - offset;
    uint32_t chunk = (n - done) < room ? (n - done) : static_cast<uint32_t>(room);
    std::memcpy(dst + done, current_->data + offset, chunk);
    done += chunk;
    position_ += chunk;
    offset += chunk;
    if (offset == blockSize_) {
      current_ = current_->next;
      offset = 0;
    }
  }
  if (got) *got = done;
  return 0;
}

int PMemStream::seek(int64_t position) {
  if (position < 0 || position > size_) return -1;
  int64_t steps = position / blockSize_;
  Block* b = first_;
  for (int64_t i = 0; i < steps; ++i) {
    if (!b) return -2;
    b = b->next;
  }
  // Position 0 is valid on an empty chain and leaves current_ null; a later position needs its
  // block. The members change only after this check, so a failed seek moves nothing.
  if (!b && steps > 0) return -2;
  current_ = b;
  position_ = position;
  return 0;
}

int PMemStream::seekBy(int64_t distance) {
  // Tested before the addition, since signed overflow is undefined.
  if ((distance > 0 && position_ > INT64_MAX - distance) ||
      (distance < 0 && position_ < INT64_MIN - distance))
    return -1;
  return seek(position_ + distance);
}

int PMemStream::seekFromEnd(int64_t distance) {
  if (distance < 0 || distance > size_) return -1;
  return seek(size_ - distance);
}

int PMemStream::reset(bool freeAll) {
  if (freeAll) freeBlocks();
  current_ = first_;
  size_ = 0;
  position_ = 0;
  return 0;
}

int PMemStream::writeTo(PStream* target) {
  int64_t left = size_;
  // The size ends the loop, not the chain, which may hold an empty last block or blocks kept by
  // reset. A size of 10 in blocks of 4 goes out as 4, 4 and 2.
  for (Block* b = first_; left > 0; b = b->next) {
    if (!b) return -1;
    uint32_t n =
        left < blockSize_ ? static_cast<uint32_t>(left) : static_cast<uint32_t>(blockSize_);
    uint32_t written = 0;
    if (target) target->write(b->data, n, &written);
    left -= n;
  }
  return 0;
}

// A growable stream over a chain of equal memory blocks. Its content survives a close, so a stream
// can be written, closed, reopened and read from the start.
#pragma once

#include <cstdint>

#include "tutils/PStream.h"

// The block size taken when a stream is constructed with a size below 1.
const int kMemStreamDefaultBlock = 65536;

class PMemStream : public PStream {
 public:
  explicit PMemStream(int blockSize);
  // Frees every block.
  ~PMemStream() override;

  // -1 when already open; otherwise the first block becomes current at position 0. 0.
  int open() override;
  // Clears the open flag; 0.
  int close() override;
  int flush() override { return 0; }
  // Copies the bytes in at the position, allocating blocks as the position moves into them (also
  // when it ends exactly at a block boundary); the size grows to the position. 0.
  int write(const void* bytes, uint32_t count, uint32_t* written) override;
  // Gives min(count, size - position) bytes; -1 when the chain ends before them.
  int read(void* buffer, uint32_t count, uint32_t* got) override;
  // -1 for a position below 0 or beyond the size; -2 when the chain is too short.
  int seek(int64_t position) override;
  int seekBy(int64_t distance) override;
  // Moves to size - distance (-1 for a distance below 0 or beyond the size).
  int seekFromEnd(int64_t distance) override;
  int64_t size() override { return size_; }
  int64_t tell() override { return position_; }
  bool atEnd() override { return position_ == size_; }
  int isOpen() override { return open_; }

  // Size and position 0. With freeAll every block is freed; without it the blocks stay for
  // reuse and the first becomes current. 0.
  int reset(bool freeAll);
  // Writes the whole content to the target, block by block (the target's results are not looked
  // at). 0, or -1 when the chain ends before the size is reached.
  int writeTo(PStream* target);

  int blockSize() const { return blockSize_; }
  // Blocks in the chain.
  int blockCount() const;

 private:
  struct Block {
    char* data = nullptr;
    Block* next = nullptr;
  };

  Block* newBlock() const;
  void freeBlocks();

  Block* first_ = nullptr;
  int64_t size_ = 0;
  Block* current_ = nullptr;
  int64_t position_ = 0;
  int open_ = 0;
  int blockSize_;
};

// An allocator for many small records of one type that live as long as their owner: elements are
// handed out one by one from a chain of blocks, never freed singly, and freed all at once. Not
// thread-safe by itself: users that share a pool serialise its use.
#pragma once

#include <cstdint>
#include <new>

#include "tutils/CriticalSection.h"
#include "tutils/ExceptionMsg.h"

template <typename T>
struct _SequenceBlock {
  _SequenceBlock* next = nullptr;
  _SequenceBlock* previous = nullptr;
  int used = 0;
  int capacity = 0;
  T* items = nullptr;  // capacity elements, each constructed when the block is made
};

template <typename T>
class SequencePool {
 public:
  explicit SequencePool(int blockSize) {
    lock_.init();
    init(blockSize);
  }
  SequencePool(const SequencePool&) = delete;
  SequencePool& operator=(const SequencePool&) = delete;
  ~SequencePool() {
    clear();
    lock_.destroy();
  }

  // Forgets the chain, the cursor and the count without freeing, and sets the block size.
  void init(int blockSize) {
    first_ = current_ = iterBlock_ = nullptr;
    iterIndex_ = 0;
    count_ = 0;
    blockSize_ = blockSize < 1 ? 1 : blockSize;
    byteTotal_ = 0;
  }

  // A fresh element: the next free one of the current block or a later one, else one of a new
  // block. Throws TUtils::ExceptionMsg when a block's elements cannot be allocated.
  T* alloc() {
    _SequenceBlock<T>* last = nullptr;
    for (_SequenceBlock<T>* b = current_; b; b = b->next) {
      last = b;
      current_ = b;
      if (b->used < b->capacity) {
        ++count_;
        return &b->items[b->used++];
      }
    }
    if (!last) last = lastBlock();
    auto* block = new _SequenceBlock<T>();
    block->capacity = blockSize_;
    block->items = new (std::nothrow) T[static_cast<size_t>(blockSize_)]();
    if (!block->items) {
      delete block;
      throw TUtils::ExceptionMsg("[_SequenceBlock] Could not allocate memory");
    }
    block->previous = last;
    if (last) {
      last->next = block;
    } else {
      first_ = block;
    }
    current_ = block;
    byteTotal_ += static_cast<int64_t>(blockSize_) * static_cast<int64_t>(sizeof(T)) +
                  static_cast<int64_t>(sizeof(_SequenceBlock<T>));
    ++count_;
    return &block->items[block->used++];
  }

  // Puts the cursor on the first element handed out.
  void startIteration() {
    iterBlock_ = first_;
    iterIndex_ = 0;
  }
  // The element under the cursor, moving on; null after the last one handed out.
  T* nextElement() {
    while (iterBlock_) {
      if (iterIndex_ < iterBlock_->used) return &iterBlock_->items[iterIndex_++];
      iterBlock_ = iterBlock_->next;
      iterIndex_ = 0;
    }
    return nullptr;
  }

  // Frees every block with its elements (their destructors run).
  void clear() {
    for (_SequenceBlock<T>* b = first_; b;) {
      _SequenceBlock<T>* next = b->next;
      delete[] b->items;
      delete b;
      b = next;
    }
    first_ = current_ = iterBlock_ = nullptr;
    iterIndex_ = 0;
    count_ = 0;
    byteTotal_ = 0;
  }

  int count() const { return count_; }
  int blockSize() const { return blockSize_; }
  int64_t byteTotal() const { return byteTotal_; }
  // Number of blocks in the chain.
  int blockCount() const {
    int n = 0;
    for (_SequenceBlock<T>* b = first_; b; b = b->next) ++n;
    return n;
  }
  // The lock that users may take around the pool; the pool itself never takes it.
  TUtils::CriticalSection& lock() { return lock_; }

 private:
  _SequenceBlock<T>* lastBlock() const {
    _SequenceBlock<T>* b = first_;
    while (b && b->next) b = b->next;
    return b;
  }

  _SequenceBlock<T>* first_ = nullptr;
  _SequenceBlock<T>* current_ = nullptr;
  _SequenceBlock<T>* iterBlock_ = nullptr;
  int iterIndex_ = 0;
  int count_ = 0;
  int blockSize_ = 1;
  int64_t byteTotal_ = 0;
  TUtils::CriticalSection lock_;
};

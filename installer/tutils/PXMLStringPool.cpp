/*
 * Hands out bytes by moving a cursor through the current block, and keeps the blocks in a linked
 * list that the destructor walks to free them. Both store functions end in allocate, which turns
 * to newBlock when the room left at the cursor is too small. Once cursor_ is set, it and limit_
 * describe the first block of the list, which is why a block made for one large request is linked
 * second.
 */
#include "tutils/PXMLStringPool.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Room for the block header, so that the bytes behind it keep the largest alignment.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t)
                                                                     : sizeof(void*);

}  // namespace

PXMLStringPool::~PXMLStringPool() {
  while (blocks_) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

char* PXMLStringPool::newBlock(size_t bytes, bool current) {
  auto* block = static_cast<Block*>(::operator new(kHeader + bytes));
  char* start = reinterpret_cast<char*>(block) + kHeader;
  if (current || !blocks_) {
    block->next = blocks_;
    blocks_ = block;
    if (current) {
      cursor_ = start;
      limit_ = start + bytes;
    }
  } else {
    block->next = blocks_->next;  // behind the current block, which stays first
    blocks_->next = block;
  }
  return start;
}

void* PXMLStringPool::allocate(size_t bytes, size_t alignment) {
  if (bytes == 0) bytes = 1;
  if (cursor_) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(cursor_);
    // The bytes up to the next multiple of the alignment: address 21 with alignment 8 gives 3.
    const size_t pad = (0 - at) & (alignment - 1);  // alignment is a power of two
    // The padding is compared first, so the subtraction in the second test cannot wrap around.
    if (pad <= static_cast<size_t>(limit_ - cursor_) &&
        bytes <= static_cast<size_t>(limit_ - cursor_) - pad) {
      char* out = cursor_ + pad;
      cursor_ = out + bytes;
      return out;
    }
  }
  // nextSize_ has already doubled once a shared block exists: the limit is 1024 bytes at first and
  // 2048 after the 4096-byte block.
  if (bytes > nextSize_ / 4) return newBlock(bytes, false);
  char* out = newBlock(nextSize_, true);
  if (nextSize_ < static_cast<size_t>(kXmlPoolLargestBlock)) nextSize_ *= 2;
  cursor_ = out + bytes;  // a fresh block starts at the largest alignment
  return out;
}

char* PXMLStringPool::store(const char* text) {
  if (!text) return nullptr;
  return storeBytes(text, static_cast<int>(std::strlen(text)));
}

char* PXMLStringPool::storeBytes(const char* bytes, int n) {
  if (n < 0) n = 0;
  auto* out = static_cast<char*>(allocate(static_cast<size_t>(n) + 1));
  if (n > 0) std::memcpy(out, bytes, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

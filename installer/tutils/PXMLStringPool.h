// The store of one XML document's bytes: its names, texts, attribute values and attribute lists.
//
// Everything is handed out from a chain of blocks; nothing is freed one by one, everything goes at
// once when the pool is destroyed, so a pointer into the pool stays valid for the pool's life (a
// replaced value keeps its old bytes). Small requests share blocks that grow from kXmlPoolPage up
// to kXmlPoolLargestBlock bytes as the document grows; a request larger than a quarter of the
// current block size gets a block of its own, and the current block stays current.
#pragma once

#include <cstddef>

// Size of the first block of a pool.
const int kXmlPoolPage = 4096;
// Blocks double in size up to this.
const int kXmlPoolLargestBlock = 1 << 20;

class PXMLStringPool {
 public:
  PXMLStringPool() = default;
  ~PXMLStringPool();
  PXMLStringPool(const PXMLStringPool&) = delete;
  PXMLStringPool& operator=(const PXMLStringPool&) = delete;

  // `bytes` bytes (at least 1) aligned to `alignment` (a power of two up to alignof(max_align_t)),
  // uninitialised.
  void* allocate(size_t bytes, size_t alignment = 1);
  // Stores a copy of the text and returns it; a null text stores nothing and gives null.
  char* store(const char* text);
  // Stores n bytes (n < 0: none) and a NUL behind them.
  char* storeBytes(const char* bytes, int n);

 private:
  // The header of a block; its bytes follow it.
  struct Block {
    Block* next;
  };

  // A new block of `bytes` usable bytes and its usable start: the current block when `current`
  // is set, else one of its own linked behind the current block.
  char* newBlock(size_t bytes, bool current);

  Block* blocks_ = nullptr;  // the current block first, then the others
  char* cursor_ = nullptr;   // the next free byte of the current block
  char* limit_ = nullptr;    // the end of the current block
  size_t nextSize_ = kXmlPoolPage;
};

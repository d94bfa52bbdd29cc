// The store of the names and values of one XML attribute list: short strings share pages of up to
// 256 bytes, a longer one gets a block of its own. Strings are never freed one by one; everything
// goes when the pool is destroyed, so a pointer to a stored string stays valid for the pool's life.
// A reader that knows how many bytes an element's attributes take reserves a first page of that
// size, so that a document of many small elements does not hold a full page for each; the current
// page is held in the pool itself, so that a pool of one page is one block.
#pragma once

#include "tutils/PArray.h"

// Size of one page of the pool.
const int kXmlPoolPage = 256;

struct PXMLStringPool {
  PXMLStringPool();
  ~PXMLStringPool();
  PXMLStringPool(const PXMLStringPool&) = delete;
  PXMLStringPool& operator=(const PXMLStringPool&) = delete;

  // Stores a copy of the text and returns it; a null text stores nothing and gives null.
  const char* store(const char* text);
  // Stores n bytes and a NUL behind them.
  const char* storeBytes(const char* bytes, int n);

  // Makes the first page `bytes` long (at most a full page) when nothing is stored yet.
  void reserve(int bytes);

  char* page = nullptr;  // owned; the current page, null before the first string
  int used = 0;          // bytes used in the current page
  int pageSize = 0;      // bytes of the current page
  PArray<char*>
      older;  // owned: the pages filled before the current one, and the long strings' blocks
};

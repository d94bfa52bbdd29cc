#include "tutils/PXMLStringPool.h"

#include <cstring>

PXMLStringPool::PXMLStringPool() : pages(-1) {}

PXMLStringPool::~PXMLStringPool() {
  for (char* p : pages) delete[] p;
  pages.clear();
}

const char* PXMLStringPool::store(const char* text) {
  if (!text) return nullptr;
  return storeBytes(text, static_cast<int>(std::strlen(text)));
}

void PXMLStringPool::reserve(int bytes) {
  if (pages.count() != 0 || bytes <= 0) return;
  pageSize = bytes < kXmlPoolPage ? bytes : kXmlPoolPage;
  pages.appendSlot() = new char[pageSize];
  used = 0;
}

const char* PXMLStringPool::storeBytes(const char* bytes, int n) {
  if (n < 0) n = 0;
  const int need = n + 1;
  if (pages.count() == 0) {
    pages.appendSlot() = new char[kXmlPoolPage];
    pageSize = kXmlPoolPage;
    used = 0;
  }
  char* out;
  if (need > kXmlPoolPage) {
    // A block of its own, kept ahead of the current page so that the page stays last.
    out = new char[need];
    int last = pages.count() - 1;
    pages.appendSlot() = pages.at(last);
    pages.at(last) = out;
  } else if (need <= pageSize - used) {
    out = pages.at(pages.count() - 1) + used;
    used += need;
  } else {
    out = new char[kXmlPoolPage];
    pages.appendSlot() = out;
    pageSize = kXmlPoolPage;
    used = need;
  }
  if (n > 0) std::memcpy(out, bytes, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

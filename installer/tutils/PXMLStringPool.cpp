#include "tutils/PXMLStringPool.h"

#include <cstring>

PXMLStringPool::PXMLStringPool() : older(-1) {}

PXMLStringPool::~PXMLStringPool() {
  delete[] page;
  for (char* p : older) delete[] p;
  older.clear();
}

const char* PXMLStringPool::store(const char* text) {
  if (!text) return nullptr;
  return storeBytes(text, static_cast<int>(std::strlen(text)));
}

void PXMLStringPool::reserve(int bytes) {
  if (page || older.count() != 0 || bytes <= 0) return;
  pageSize = bytes < kXmlPoolPage ? bytes : kXmlPoolPage;
  page = new char[pageSize];
  used = 0;
}

const char* PXMLStringPool::storeBytes(const char* bytes, int n) {
  if (n < 0) n = 0;
  const int need = n + 1;
  char* out;
  if (need > kXmlPoolPage) {
    // A block of its own; the current page stays current.
    out = new char[need];
    older.appendSlot() = out;
  } else if (page && need <= pageSize - used) {
    out = page + used;
    used += need;
  } else {
    if (page) older.appendSlot() = page;
    page = new char[kXmlPoolPage];
    pageSize = kXmlPoolPage;
    out = page;
    used = need;
  }
  if (n > 0) std::memcpy(out, bytes, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

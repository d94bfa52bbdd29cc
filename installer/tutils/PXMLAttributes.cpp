#include "tutils/PXMLAttributes.h"

#include "tutils/AsciiChars.h"

namespace {

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char ca = TUtils::asciiLower(*a);
    if (ca != TUtils::asciiLower(*b)) return false;
    if (ca == '\0') return true;
  }
}

}  // namespace

PXMLAttributes::PXMLAttributes() : pairs(-1) {}

PXMLAttributes::PXMLAttributes(const PXMLAttributes& other) : pairs(-1) {
  for (const PXMLAttribute& a : other.pairs) append(a.name, a.value);
}

PXMLAttributes::~PXMLAttributes() { pairs.clear(); }

void PXMLAttributes::append(const char* name, const char* value) {
  PXMLAttribute& a = pairs.appendSlot();
  a.name = pool.store(name ? name : "");
  a.value = pool.store(value);
  a.pool = &pool;
}

void PXMLAttributes::appendBytes(const char* name, int nameLength, const char* value,
                                 int valueLength) {
  PXMLAttribute& a = pairs.appendSlot();
  a.name = pool.storeBytes(name, nameLength);
  a.value = value ? pool.storeBytes(value, valueLength) : nullptr;
  a.pool = &pool;
}

PXMLAttribute* PXMLAttributes::find(const char* name) {
  if (!name) return nullptr;
  // Readers ask for many names an element does not have: most pairs differ at the first byte.
  const char first = TUtils::asciiLower(*name);
  for (int i = pairs.count() - 1; i >= 0; --i) {
    const char* candidate = pairs.at(i).name;
    if (TUtils::asciiLower(*candidate) == first && sameNameIgnoringCase(candidate, name))
      return &pairs.at(i);
  }
  return nullptr;
}

const PXMLAttribute* PXMLAttributes::find(const char* name) const {
  return const_cast<PXMLAttributes*>(this)->find(name);
}

#include "tutils/PXMLAttributes.h"

namespace {

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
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
  for (int i = pairs.count() - 1; i >= 0; --i) {
    if (sameNameIgnoringCase(pairs.at(i).name, name)) return &pairs.at(i);
  }
  return nullptr;
}

const PXMLAttribute* PXMLAttributes::find(const char* name) const {
  return const_cast<PXMLAttributes*>(this)->find(name);
}

/*
 * Keeps an element's attributes as a contiguous array of pointer pairs, with the list, the array
 * and the characters taken from one string pool. Additions come down to appendStored, which grows
 * the array through reserve when it is full, while find scans it for a name. Since reserve may
 * move the array, a pointer to a pair must not be kept across an append.
 */
#include "tutils/PXMLAttributes.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "tutils/AsciiChars.h"

static_assert(std::is_trivially_destructible<PXMLAttributes>::value,
              "a list lives in its store and is never destroyed on its own");

namespace {

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Both bytes are compared before the end test, so a shorter name differs at its NUL and
    // neither string is read past its end.
    const char ca = TUtils::asciiLower(*a);
    if (ca != TUtils::asciiLower(*b)) return false;
    if (ca == '\0') return true;
  }
}

}  // namespace

PXMLAttributes::PXMLAttributes(const PXMLAttributes& other, PXMLStringPool& store) : pool(&store) {
  // Taking the exact count first lets the appends below run without growing the array.
  reserve(other.count());
  for (const PXMLAttribute& a : other.pairs) append(a.name, a.value);
}

PXMLAttributes* PXMLAttributes::make(PXMLStringPool& store, int room) {
  if (room < 0) room = 0;
  // The pairs follow the list, at the alignment they need.
  constexpr size_t kListBytes = (sizeof(PXMLAttributes) + alignof(PXMLAttribute) - 1) /
                                alignof(PXMLAttribute) * alignof(PXMLAttribute);
  constexpr size_t kAlignment = alignof(PXMLAttributes) > alignof(PXMLAttribute)
                                    ? alignof(PXMLAttributes)
                                    : alignof(PXMLAttribute);
  char* bytes = static_cast<char*>(
      store.allocate(kListBytes + sizeof(PXMLAttribute) * static_cast<size_t>(room), kAlignment));
  auto* list = new (bytes) PXMLAttributes(store);
  if (room > 0) {
    list->pairs.data_ = reinterpret_cast<PXMLAttribute*>(bytes + kListBytes);
    list->pairs.capacity_ = room;
  }
  return list;
}

void PXMLAttributes::reserve(int n) {
  // Room never shrinks, and the memcpy below relies on n exceeding the old capacity.
  if (n <= pairs.capacity_) return;
  auto* fresh = static_cast<PXMLAttribute*>(
      pool->allocate(sizeof(PXMLAttribute) * static_cast<size_t>(n), alignof(PXMLAttribute)));
  if (pairs.count_ > 0)
    std::memcpy(fresh, pairs.data_, sizeof(PXMLAttribute) * static_cast<size_t>(pairs.count_));
  pairs.data_ = fresh;
  pairs.capacity_ = n;
}

void PXMLAttributes::append(const char* name, const char* value) {
  // A null name becomes an empty one because find reads the first byte of each name unchecked.
  appendStored(pool->store(name ? name : ""), pool->store(value));
}

void PXMLAttributes::appendBytes(const char* name, int nameLength, const char* value,
                                 int valueLength) {
  appendStored(pool->storeBytes(name, nameLength),
               value ? pool->storeBytes(value, valueLength) : nullptr);
}

PXMLAttribute* PXMLAttributes::find(const char* name) {
  if (!name) return nullptr;
  // Readers ask for many names an element does not have: most pairs differ at the first byte.
  const char first = TUtils::asciiLower(*name);
  // Runs backwards so that the later of two duplicates wins: with A="1" then a="2", find("a")
  // gives the second.
  for (int i = pairs.count_ - 1; i >= 0; --i) {
    const char* candidate = pairs.data_[i].name;
    if (TUtils::asciiLower(*candidate) == first && sameNameIgnoringCase(candidate, name))
      return &pairs.data_[i];
  }
  return nullptr;
}

const PXMLAttribute* PXMLAttributes::find(const char* name) const {
  return const_cast<PXMLAttributes*>(this)->find(name);
}

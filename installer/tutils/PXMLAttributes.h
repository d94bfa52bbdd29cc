// The attribute list of one XML element: its name/value pairs in document order and the pool that
// owns their bytes.
#pragma once

#include "tutils/PArray.h"
#include "tutils/PXMLStringPool.h"

struct PXMLAttribute {
  const char* name = nullptr;   // in the list's pool
  const char* value = nullptr;  // in the list's pool; null when absent
  PXMLStringPool* pool = nullptr;
};

struct PXMLAttributes {
  PXMLAttributes();
  // A new list holding copies of every pair.
  PXMLAttributes(const PXMLAttributes& other);
  PXMLAttributes& operator=(const PXMLAttributes&) = delete;
  ~PXMLAttributes();

  // Appends a pair with copies of name and value (value may be null); duplicates are kept.
  void append(const char* name, const char* value);
  void appendBytes(const char* name, int nameLength, const char* value, int valueLength);
  // The last pair whose name equals `name` ignoring ASCII case, or null.
  PXMLAttribute* find(const char* name);
  const PXMLAttribute* find(const char* name) const;

  int count() const { return pairs.count(); }

  PArray<PXMLAttribute> pairs;  // grows exactly at first, then by doubling
  PXMLStringPool pool;
};

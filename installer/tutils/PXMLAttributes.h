// The attribute list of one XML element: its name/value pairs in document order, side by side in
// the store of the document (or of the element copy) that holds the list.
//
// A list and its pairs live in that store and own nothing: the store frees them with everything
// else, so a list is never destroyed on its own. Growing the list moves the pairs to a larger span
// of the store; the names and values stay where they are.
#pragma once

#include "tutils/PXMLStringPool.h"

struct PXMLAttribute {
  const char* name = nullptr;   // in the store
  const char* value = nullptr;  // in the store; null when absent
};

// The pairs of one list, contiguous, in document order.
class PXMLPairs {
 public:
  int count() const { return count_; }
  PXMLAttribute& at(int i) { return data_[i]; }
  const PXMLAttribute& at(int i) const { return data_[i]; }
  PXMLAttribute* begin() { return data_; }
  PXMLAttribute* end() { return data_ + count_; }
  const PXMLAttribute* begin() const { return data_; }
  const PXMLAttribute* end() const { return data_ + count_; }

 private:
  friend struct PXMLAttributes;
  PXMLAttribute* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

struct PXMLAttributes {
  // An empty list whose pairs and bytes go to `pool`.
  explicit PXMLAttributes(PXMLStringPool& pool) : pool(&pool) {}
  // An empty list in `pool` with room for `room` pairs, list and room taken in one piece of the
  // store.
  static PXMLAttributes* make(PXMLStringPool& pool, int room);
  // A list in `pool` holding copies of every pair of `other`.
  PXMLAttributes(const PXMLAttributes& other, PXMLStringPool& pool);
  PXMLAttributes(const PXMLAttributes&) = delete;
  PXMLAttributes& operator=(const PXMLAttributes&) = delete;

  // Room for `n` pairs in all, so that appending up to that many moves nothing.
  void reserve(int n);
  // Appends a pair with copies of name and value (value may be null); duplicates are kept.
  void append(const char* name, const char* value);
  void appendBytes(const char* name, int nameLength, const char* value, int valueLength);
  // Appends a pair whose name and value already live in the store.
  void appendStored(const char* name, const char* value) {
    if (pairs.count_ == pairs.capacity_) reserve(pairs.capacity_ < 2 ? 4 : pairs.capacity_ * 2);
    PXMLAttribute& a = pairs.data_[pairs.count_++];
    a.name = name;
    a.value = value;
  }
  // The last pair whose name equals `name` ignoring ASCII case, or null.
  PXMLAttribute* find(const char* name);
  const PXMLAttribute* find(const char* name) const;

  int count() const { return pairs.count(); }

  PXMLPairs pairs;
  PXMLStringPool* pool;  // the store of the pairs and their bytes
};

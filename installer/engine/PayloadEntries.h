// The entries of the payload's file cabinet: where each entry's header lies in the cabinet buffer,
// in the cabinet's order. The headers are not copied: an entry's fields are read from the cabinet
// when they are asked for, so that the index of a product of many files costs four bytes a file.
//
// The cabinet is borrowed: it must stay, unchanged, while entries are listed (clear() lets it go).
#pragma once

#include <cstdint>

#include "engine/CabinetEntry.h"
#include "tutils/PArray.h"

class PayloadEntries {
 public:
  // No cabinet and no entries.
  void clear() {
    offsets_.init(kGrowth);
    cabinet_ = nullptr;
    cabinetSize_ = 0;
    packed_ = false;
    ++version_;
  }
  // Lists the entries of `cabinet` (`size` bytes) from now on, whose headers are packed or not
  // (CabinetEntry); none are listed yet.
  void attach(const unsigned char* cabinet, int64_t size, bool packed = false) {
    clear();
    cabinet_ = cabinet;
    cabinetSize_ = size;
    packed_ = packed;
  }
  // The cabinet's bytes after the last entry are no longer part of it (the entries stay).
  void shrink(int64_t size) {
    if (size < cabinetSize_) cabinetSize_ = size;
  }
  void reserve(int count) { offsets_.reserve(count); }
  // Lists the entry whose header lies at `headerOffset`; its bytes must lie in the cabinet.
  void append(int headerOffset) {
    offsets_.append(headerOffset);
    ++version_;
  }

  int count() const { return offsets_.count(); }
  CabinetEntry at(int i) const {
    return CabinetEntry(cabinet_ + offsets_.at(i), offsets_.at(i), packed_);
  }
  const unsigned char* cabinet() const { return cabinet_; }
  int64_t cabinetSize() const { return cabinetSize_; }
  // Changes whenever the list or its cabinet does: what was made from the entries is made anew
  // when it no longer matches.
  uint64_t version() const { return version_; }

 private:
  static constexpr int kGrowth = 100;

  const unsigned char* cabinet_ = nullptr;
  int64_t cabinetSize_ = 0;
  bool packed_ = false;
  PArray<int> offsets_{kGrowth};
  uint64_t version_ = 0;
};

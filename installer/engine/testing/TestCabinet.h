// A cabinet buffer made of entry headers alone (no data bytes, no end header), for tests and
// benchmarks that give the engine payload entries without a payload file: each entry has an alias,
// a size and a name; listing them attaches the engine's entries to this buffer, which must outlive
// their use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/PayloadEntries.h"

class TestCabinet {
 public:
  // Adds an entry; the alias and name are cut to what their fields hold.
  void add(std::string_view alias, uint32_t size, std::string_view name = {}) {
    const size_t at = bytes_.size();
    bytes_.resize(at + CabinetFileHeader::kSize, 0);
    unsigned char* header = bytes_.data() + at;
    storeLe32(header + CabinetFileHeader::kTagAt, CabinetFileHeader::kFileTag);
    storeLe32(header + CabinetFileHeader::kSizeAt, size);
    copyCut(header + CabinetFileHeader::kAliasAt, alias, sizeof CabinetFileHeader().alias);
    copyCut(header + CabinetFileHeader::kNameAt, name, sizeof CabinetFileHeader().name);
  }
  // Lists every entry added so far in `entries` (and no other).
  void list(PayloadEntries& entries) const {
    entries.attach(bytes_.data(), static_cast<int64_t>(bytes_.size()));
    const int count = static_cast<int>(bytes_.size() / CabinetFileHeader::kSize);
    entries.reserve(count);
    for (int i = 0; i < count; ++i) entries.append(i * CabinetFileHeader::kSize);
  }

 private:
  static void copyCut(unsigned char* field, std::string_view text, size_t fieldSize) {
    if (!text.empty()) std::memcpy(field, text.data(), std::min(text.size(), fieldSize));
  }
  static void storeLe32(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
  }

  std::vector<unsigned char> bytes_;
};

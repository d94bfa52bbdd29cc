#include "actions/payload/CabinetPacker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidChunk.h"
#include "plat/LargeBlock.h"

namespace {

// Bytes of a cabinet header's tag, which decides what the header is.
const int kTagSize = 4;
// The block goes back to the system in units of this size (a large page: smaller pieces would
// split it), aligned on it.
const int64_t kReleaseUnit = int64_t(2) << 20;
// An entry whose stored bytes are at least this many times the room left between the packed
// entries and its packed header stays where it is (only its header is packed, in place, just
// before its bytes): that room, under 2 % of the entry's bytes, is given up rather than moving
// every byte of the entry down the block.
const int64_t kStayInPlaceShare = 64;

}  // namespace

CabinetPacker::CabinetPacker(unsigned char* block, int64_t start, int64_t size,
                             PayloadEntries* entries)
    : block_(block), size_(size), entries_(entries), read_(start), write_(start), ready_(0) {
  entries_->attach(block, size, true);
  // At most one entry per header's size: room for the offsets, touched only as they are listed.
  const int64_t most = size / CabinetFileHeader::kSize + 1;
  entries_->reserve(static_cast<int>(std::min<int64_t>(most, std::numeric_limits<int>::max())));
}

void CabinetPacker::inflated(int64_t offset, int64_t length) {
  if (offset > ready_) {
    early_[offset] = length;
    return;
  }
  ready_ = std::max(ready_, offset + length);
  // The bytes inflated earlier that now follow on.
  for (auto next = early_.begin(); next != early_.end() && next->first <= ready_;
       next = early_.erase(next)) {
    ready_ = std::max(ready_, next->first + next->second);
  }
  pack(std::min(ready_, size_));
  release();
}

int CabinetPacker::finish() {
  pack(size_);
  release();
  if (size_ - read_ < kTagSize) return kPayloadNoEnd;
  const uint32_t tag = loadLe32(block_ + read_);
  if (tag == CabinetFileHeader::kEndTag) {
    entries_->shrink(write_);
    return 0;
  }
  if (tag != CabinetFileHeader::kFileTag) return kPayloadBadTag;
  return kPayloadNoEnd;  // a header or stored bytes that pass the end of the block
}

void CabinetPacker::pack(int64_t limit) {
  const int fixed = CabinetFileHeader::kNameAt;
  const size_t nameField = sizeof CabinetFileHeader().name;
  const size_t aliasField = sizeof CabinetFileHeader().alias;
  unsigned char packed[CabinetFileHeader::kSize];
  while (limit - read_ >= CabinetFileHeader::kSize &&
         loadLe32(block_ + read_) == CabinetFileHeader::kFileTag) {
    const unsigned char* header = block_ + read_;
    const int64_t stored = loadLe32(header + CabinetFileHeader::kStoredSizeAt);
    const int64_t next = read_ + CabinetFileHeader::kSize + stored;
    if (next > limit) return;
    // The header is packed aside first: the packed entry may overlap it.
    const char* name = reinterpret_cast<const char*>(header + CabinetFileHeader::kNameAt);
    const char* alias = reinterpret_cast<const char*>(header + CabinetFileHeader::kAliasAt);
    const size_t nameLength = strnlen(name, nameField - 1);
    const size_t aliasLength = strnlen(alias, aliasField - 1);
    std::memcpy(packed, header, static_cast<size_t>(fixed));
    std::memcpy(packed + fixed, name, nameLength);
    packed[fixed + nameLength] = 0;
    std::memcpy(packed + fixed + nameLength + 1, alias, aliasLength);
    packed[fixed + nameLength + 1 + aliasLength] = 0;
    const int64_t headerSize = fixed + static_cast<int64_t>(nameLength + aliasLength) + 2;
    // The packed header right before the stored bytes where they are.
    const int64_t inPlace = read_ + CabinetFileHeader::kSize - headerSize;
    int64_t at = write_;
    if ((inPlace - write_) * kStayInPlaceShare <= stored) {
      at = inPlace;
      release();  // the units the room left behind covers
    } else {
      // Down the block: the packed entry starts no later than the header and ends no later than
      // the stored bytes do.
      std::memmove(block_ + write_ + headerSize, header + CabinetFileHeader::kSize,
                   static_cast<size_t>(stored));
    }
    std::memcpy(block_ + at, packed, static_cast<size_t>(headerSize));
    entries_->append(static_cast<int>(at));
    write_ = at + headerSize + stored;
    read_ = next;
  }
}

void CabinetPacker::release() {
  const uintptr_t base = reinterpret_cast<uintptr_t>(block_);
  // Whole units between what the packed entries use and where the walk is.
  const uintptr_t from =
      (base + static_cast<uintptr_t>(std::max(write_, released_)) + kReleaseUnit - 1) &
      ~static_cast<uintptr_t>(kReleaseUnit - 1);
  const uintptr_t to =
      (base + static_cast<uintptr_t>(read_)) & ~static_cast<uintptr_t>(kReleaseUnit - 1);
  if (to <= from) return;
  plat::releaseLargeBlockPages(reinterpret_cast<void*>(from), to - from);
  released_ = static_cast<int64_t>(to - base);
}

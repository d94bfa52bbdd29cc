// Extracting single entries of the cabinet: by position (Installer::payloadEntryData) and by alias
// (Installer::payloadFileByAlias, the last entry of the alias, as a search from the last entry to
// the first finds it). Aliases are looked up in an index made once for the entries
// (engine/PayloadAliasIndex.h), so that installing many files never passes over the entries.
//
// The extracted buffer holds the file's bytes and one NUL after them, so that text entries can be
// used as C texts; the cabinet itself is not touched. An entry of the solid cabinet is copied; its
// stored size must not exceed its size (a shorter one leaves zero bytes at the end). An entry of
// the legacy cabinet is inflated with zlib's one-shot uncompress into room for its size and 1024
// bytes more; its length is the inflated length. A reader that needs no NUL and no copy of its own
// (the copy step) sees an entry of the solid cabinet where it lies
// (Installer::payloadBytesByAlias).
#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>

#include "engine/Installer.h"

namespace {

// Extra room a legacy entry may inflate into beyond its recorded size.
const int kLegacySlack = 1024;

// Where the entry's stored bytes lie in the cabinet buffer of `size` bytes; null when they do not
// lie within it.
const unsigned char* storedBytes(const CabinetEntry& entry, const unsigned char* cabinet,
                                 int64_t size) {
  const int64_t start = static_cast<int64_t>(entry.headerOffset) + CabinetFileHeader::kSize;
  if (!cabinet || entry.headerOffset < 0 || start + entry.header.storedSize > size) return nullptr;
  return cabinet + start;
}

}  // namespace

int Installer::payloadEntryData(int index, int* length, TUtils::RefBuffer<unsigned char>* buffer,
                                unsigned char* md5) {
  if (length) *length = 0;
  if (!buffer || index < 0 || index >= payloadEntries.count()) return -1;
  const CabinetEntry& entry = payloadEntries.at(index);
  const CabinetFileHeader& header = entry.header;
  const unsigned char* stored = storedBytes(entry, payloadData.get(), payloadSize);
  if (!stored) return -1;

  TUtils::RefBuffer<unsigned char> data;
  int extracted = 0;
  try {
    if (payloadSolid) {
      if (header.storedSize > header.size ||
          header.size >= static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        return -1;
      }
      unsigned char* bytes = data.allocate(static_cast<int>(header.size) + 1);
      std::memcpy(bytes, stored, header.storedSize);
      std::memset(bytes + header.storedSize, 0, header.size - header.storedSize);
      extracted = static_cast<int>(header.size);
    } else {
      if (header.size > static_cast<uint32_t>(std::numeric_limits<int>::max() - kLegacySlack - 1)) {
        return -1;
      }
      const int capacity = static_cast<int>(header.size) + kLegacySlack;
      unsigned char* bytes = data.allocate(capacity + 1);
      uLongf inflated = static_cast<uLongf>(capacity);
      if (uncompress(bytes, &inflated, stored, static_cast<uLong>(header.storedSize)) != Z_OK) {
        return -1;
      }
      extracted = static_cast<int>(inflated);
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  data.data[extracted] = '\0';
  if (length) *length = extracted;
  buffer->assign(data);
  if (md5) std::memcpy(md5, header.md5, sizeof header.md5);
  return 0;
}

int Installer::payloadAliasEntry(const char* alias) const {
  if (!alias) return -1;
  if (!payloadIndex_ || payloadIndexed_ != payloadEntries.count() ||
      payloadIndexStorage_ != payloadEntries.data()) {
    payloadIndex_.reset();  // it borrows the entries: made anew for the entries as they are now
    payloadIndex_ = std::make_unique<PayloadAliasIndex>(payloadEntries);
    payloadIndexed_ = payloadEntries.count();
    payloadIndexStorage_ = payloadEntries.data();
  }
  return payloadIndex_->find(alias);
}

int Installer::payloadFileByAlias(const char* alias, int* length,
                                  TUtils::RefBuffer<unsigned char>* buffer, unsigned char* md5) {
  if (length) *length = 0;
  const int entry = payloadAliasEntry(alias);
  return entry < 0 ? -1 : payloadEntryData(entry, length, buffer, md5);
}

int Installer::payloadBytesByAlias(const char* alias, std::string_view* bytes,
                                   TUtils::RefBuffer<unsigned char>* hold, unsigned char* md5) {
  if (bytes) *bytes = {};
  const int index = payloadAliasEntry(alias);
  if (index < 0 || !hold) return -1;
  const CabinetEntry& entry = payloadEntries.at(index);
  const CabinetFileHeader& header = entry.header;
  const unsigned char* stored = storedBytes(entry, payloadData.get(), payloadSize);
  if (payloadSolid && stored && header.storedSize == header.size &&
      header.size < static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    hold->release();
    if (bytes) *bytes = {reinterpret_cast<const char*>(stored), header.size};
    if (md5) std::memcpy(md5, header.md5, sizeof header.md5);
    return 0;
  }
  int length = 0;
  if (payloadEntryData(index, &length, hold, md5) != 0) return -1;
  if (bytes) *bytes = {reinterpret_cast<const char*>(hold->data), static_cast<size_t>(length)};
  return 0;
}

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
// Bytes of an entry's MD5 digest.
const size_t kMd5Size = sizeof CabinetFileHeader().md5;

// Where the entry's stored bytes lie in the cabinet buffer of `size` bytes; null when the entries
// are not those of that buffer or the bytes do not lie within it.
const unsigned char* storedBytes(const PayloadEntries& entries, const CabinetEntry& entry,
                                 const unsigned char* cabinet, int64_t size) {
  if (!cabinet || entries.cabinet() != cabinet || entry.headerOffset() < 0) return nullptr;
  const int64_t start = static_cast<int64_t>(entry.headerOffset()) + entry.headerSize();
  if (start + entry.storedSize() > size) return nullptr;
  return cabinet + start;
}

}  // namespace

int Installer::payloadEntryData(int index, int* length, TUtils::RefBuffer<unsigned char>* buffer,
                                unsigned char* md5) {
  if (length) *length = 0;
  if (!buffer || index < 0 || index >= payloadEntries.count()) return -1;
  const CabinetEntry entry = payloadEntries.at(index);
  const unsigned char* stored = storedBytes(payloadEntries, entry, payloadData.get(), payloadSize);
  if (!stored) return -1;
  const uint32_t size = entry.size();
  const uint32_t storedSize = entry.storedSize();

  TUtils::RefBuffer<unsigned char> data;
  int extracted = 0;
  try {
    if (payloadSolid) {
      if (storedSize > size || size >= static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        return -1;
      }
      unsigned char* bytes = data.allocate(static_cast<int>(size) + 1);
      std::memcpy(bytes, stored, storedSize);
      std::memset(bytes + storedSize, 0, size - storedSize);
      extracted = static_cast<int>(size);
    } else {
      if (size > static_cast<uint32_t>(std::numeric_limits<int>::max() - kLegacySlack - 1)) {
        return -1;
      }
      const int capacity = static_cast<int>(size) + kLegacySlack;
      unsigned char* bytes = data.allocate(capacity + 1);
      uLongf inflated = static_cast<uLongf>(capacity);
      if (uncompress(bytes, &inflated, stored, static_cast<uLong>(storedSize)) != Z_OK) {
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
  if (md5) std::memcpy(md5, entry.md5(), kMd5Size);
  return 0;
}

int Installer::payloadAliasEntry(const char* alias) const {
  if (!alias) return -1;
  if (!payloadIndex_ || payloadIndexed_ != payloadEntries.version()) {
    payloadIndex_.reset();  // it borrows the entries: made anew for the entries as they are now
    payloadIndex_ = std::make_unique<PayloadAliasIndex>(payloadEntries);
    payloadIndexed_ = payloadEntries.version();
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
  const CabinetEntry entry = payloadEntries.at(index);
  const unsigned char* stored = storedBytes(payloadEntries, entry, payloadData.get(), payloadSize);
  const uint32_t size = entry.size();
  if (payloadSolid && stored && entry.storedSize() == size &&
      size < static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    hold->release();
    if (bytes) *bytes = {reinterpret_cast<const char*>(stored), size};
    if (md5) std::memcpy(md5, entry.md5(), kMd5Size);
    return 0;
  }
  int length = 0;
  if (payloadEntryData(index, &length, hold, md5) != 0) return -1;
  if (bytes) *bytes = {reinterpret_cast<const char*>(hold->data), static_cast<size_t>(length)};
  return 0;
}

/*
 * Builds, locates and validates the table of entry digests that follows a backup's entries. The
 * table is a tag, a count, one offset and MD5 per entry, and an MD5 check over all of that; a
 * footer with the table's offset and the tag again comes last. A reader therefore starts from the
 * end of the file: readBackupDigestFooter gives the table's place and size, then
 * parseBackupDigestTable takes those bytes without the footer.
 */
#include "actions/logs/BackupFileDigests.h"

#include <cstring>

namespace {

const char kTag[8] = {'S', 'A', 'V', 'E', 'D', 'M', 'D', '5'};
constexpr size_t kTagSize = sizeof kTag;
constexpr size_t kCountSize = 4;
constexpr size_t kEntrySize = 8 + 16;
constexpr size_t kCheckSize = 16;

void putLe(std::string* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}
uint64_t getLe(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  // Starts at the highest byte, so the bytes 01 02 give 0x0201.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

BackupDigest md5Of(const std::string& bytes) {
  BackupEntryHash hash;
  hash.add(bytes.data(), bytes.size());
  return hash.finish();
}

}  // namespace

void BackupEntryHash::add(const void* bytes, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    // md5Update is given a 32-bit length, so larger input goes in pieces of at most 1 GiB.
    const uint32_t part = count > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(count);
    TUtils::md5Update(&context_, p, part);
    p += part;
    count -= part;
  }
}

BackupDigest BackupEntryHash::finish() {
  BackupDigest digest{};
  TUtils::md5Final(digest.data(), &context_);
  return digest;
}

std::string backupDigestTable(const std::vector<BackupEntryDigest>& entries, int64_t tableOffset) {
  std::string table(kTag, kTagSize);
  putLe(&table, entries.size(), kCountSize);
  for (const BackupEntryDigest& entry : entries) {
    putLe(&table, static_cast<uint64_t>(entry.offset), 8);
    table.append(reinterpret_cast<const char*>(entry.digest.data()), entry.digest.size());
  }
  // Taken before the footer is appended, so the check covers the tag, count and entries but not
  // the footer.
  const BackupDigest check = md5Of(table);
  table.append(reinterpret_cast<const char*>(check.data()), check.size());
  putLe(&table, static_cast<uint64_t>(tableOffset), 8);
  table.append(kTag, kTagSize);
  return table;
}

// Uses the stored check bytes instead of hashing again, so a table gives the same digest with or
// without its footer. A table too short to hold a check gives "".
std::string backupTableDigest(const std::string& table, bool withFooter) {
  const size_t end = table.size() - (withFooter ? kBackupDigestFooterSize : 0);
  if (table.size() <
      kTagSize + kCountSize + kCheckSize + (withFooter ? kBackupDigestFooterSize : 0)) {
    return std::string();
  }
  return TUtils::md5Hex(reinterpret_cast<const unsigned char*>(table.data()) + end - kCheckSize);
}

bool readBackupDigestFooter(const unsigned char* footer, int64_t fileSize, int64_t* tableOffset,
                            int64_t* tableSize) {
  if (fileSize < kBackupDigestFooterSize || std::memcmp(footer + 8, kTag, kTagSize) != 0) {
    return false;
  }
  const uint64_t offset = getLe(footer, 8);
  const uint64_t end = static_cast<uint64_t>(fileSize - kBackupDigestFooterSize);
  // The first test keeps the subtraction from wrapping. With end 984 and offset 908 the table has
  // 76 bytes: 28 fixed and two entries of 24.
  if (offset > end || end - offset < kTagSize + kCountSize + kCheckSize) return false;
  *tableOffset = static_cast<int64_t>(offset);
  *tableSize = static_cast<int64_t>(end - offset);
  return true;
}

// On false, entries may already hold the ones parsed before a bad offset.
bool parseBackupDigestTable(const std::string& table, int64_t tableOffset,
                            std::vector<BackupEntryDigest>* entries) {
  entries->clear();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.data());
  if (table.size() < kTagSize + kCountSize + kCheckSize ||
      std::memcmp(bytes, kTag, kTagSize) != 0) {
    return false;
  }
  const uint64_t count = getLe(bytes + kTagSize, kCountSize);
  // The count must account for the size exactly, which keeps the loop below inside the table.
  if ((table.size() - kTagSize - kCountSize - kCheckSize) / kEntrySize != count ||
      (table.size() - kTagSize - kCountSize - kCheckSize) % kEntrySize != 0) {
    return false;
  }
  const size_t checked = table.size() - kCheckSize;
  const BackupDigest check = md5Of(table.substr(0, checked));
  if (std::memcmp(check.data(), bytes + checked, kCheckSize) != 0) return false;
  int64_t previous = -1;
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char* entry = bytes + kTagSize + kCountSize + i * kEntrySize;
    BackupEntryDigest parsed;
    parsed.offset = static_cast<int64_t>(getLe(entry, 8));
    // Offsets must rise strictly and lie before the table. Starting from -1 admits offset 0 and
    // rejects values that turn negative as int64_t.
    if (parsed.offset <= previous || parsed.offset >= tableOffset) return false;
    std::memcpy(parsed.digest.data(), entry + 8, parsed.digest.size());
    previous = parsed.offset;
    entries->push_back(parsed);
  }
  return true;
}

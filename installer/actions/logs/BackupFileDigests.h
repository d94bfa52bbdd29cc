// The digests of the saved copies of a backup file, kept after its end marker, where a reader of
// the entries never looks (the end marker ends its walk).
//
// Each saved copy gets the MD5 of its entry's bytes as they lie in the file: the name's length and
// the name, the size, the checksum and the saved bytes. A restore checks an entry against its
// digest before it gives the copy back, so a damaged name or damaged bytes are never written to a
// file. Layout (integers little-endian), right after the end marker:
//   tag      8 bytes   "SAVEDMD5"
//   count    u32       number of entries
//   entries  count x { u64 offset of the entry in the file, 16-byte MD5 of its bytes }
//   check    16 bytes  MD5 of the table from its tag to the last entry's digest
//   footer   u64 offset of the tag, then the tag again: the file's last 16 bytes
// The footer lets the table be found from the file's end, so that entries after a damaged one
// (whose length no longer leads to the next) are still found and checked.
//
// The table's check is the digest of the whole table (backupTableDigest): the action log names it
// ("BACKUPDIGEST"), so that a saved copy rewritten together with a table computed anew does not
// match what the log, and the registration that keeps the log's digest, vouch for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tutils/MD5.h"

using BackupDigest = std::array<unsigned char, 16>;

struct BackupEntryDigest {
  int64_t offset = 0;
  BackupDigest digest{};
};

constexpr int kBackupDigestFooterSize = 16;

// The bytes of the table and its footer for entries at the given offsets, the table starting at
// tableOffset (right after the end marker).
std::string backupDigestTable(const std::vector<BackupEntryDigest>& entries, int64_t tableOffset);

// From a file's last kBackupDigestFooterSize bytes and its size: the offset and size of the table
// (without the footer). False when the footer is not one.
bool readBackupDigestFooter(const unsigned char* footer, int64_t fileSize, int64_t* tableOffset,
                            int64_t* tableSize);
// The entries of a table read whole (its bytes from the tag to its check): false when the table is
// not one (tag, size, check or offsets in the wrong order).
bool parseBackupDigestTable(const std::string& table, int64_t tableOffset,
                            std::vector<BackupEntryDigest>* entries);
// The digest of a table (its bytes from the tag to its check, as parseBackupDigestTable takes
// them, or with its footer, as backupDigestTable gives them): its check, as 32 lowercase
// hexadecimal digits; "" for bytes too short to be a table.
std::string backupTableDigest(const std::string& table, bool withFooter);

// An MD5 being taken of one entry's bytes.
class BackupEntryHash {
 public:
  BackupEntryHash() { TUtils::md5Init(&context_); }
  void add(const void* bytes, size_t count);
  BackupDigest finish();

 private:
  TUtils::MD5 context_;
};

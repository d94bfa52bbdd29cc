/*
 * Streams the entries of two backup files into a new one, block by block, then closes it with the
 * end marker and a freshly computed digest table. mergeBackupFiles runs copyEntries once per
 * input, the earlier file first, and both calls append to one output handle and one digest list,
 * so the list follows the order of the entries in the output. Offsets change in the merge, so each
 * entry is hashed twice: as read, to compare with its input's table, and as written, for the new
 * table.
 */
#include "actions/logs/BackupFileMerge.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "actions/PathKey.h"
#include "actions/logs/BackupFile.h"
#include "actions/logs/BackupFileDigests.h"
#include "plat/FileHandle.h"
#include "plat/StreamFile.h"
#include "tutils/FileOpen.h"

namespace {

constexpr size_t kCopyBlock = 1 << 20;

// Goes from the highest byte down, so the bytes 34 12 (hexadecimal) give 0x1234, whatever the
// machine's own byte order.
uint64_t loadLe(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
void storeLe(unsigned char* p, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool writeAll(FILE* out, const void* data, size_t count) {
  return std::fwrite(data, 1, count, out) == count;
}

// The digests an input keeps, by entry offset; false when it keeps none, or when `requiredTable` is
// given and its table is not that one.
bool readDigests(FILE* in, std::unordered_map<int64_t, BackupDigest>* digests,
                 const std::string& requiredTable) {
  unsigned char footer[kBackupDigestFooterSize];
  if (fseeko(in, 0, SEEK_END) != 0) return false;
  const off_t size = ftello(in);
  int64_t tableOffset = 0;
  int64_t tableSize = 0;
  // The size test comes first: a shorter file, or a failed ftello (-1), would make the seek target
  // negative.
  if (size < kBackupDigestFooterSize || fseeko(in, size - kBackupDigestFooterSize, SEEK_SET) != 0 ||
      std::fread(footer, 1, sizeof footer, in) != sizeof footer ||
      !readBackupDigestFooter(footer, size, &tableOffset, &tableSize) ||
      fseeko(in, static_cast<off_t>(tableOffset), SEEK_SET) != 0) {
    return false;
  }
  std::string table(static_cast<size_t>(tableSize), '\0');
  std::vector<BackupEntryDigest> entries;
  // The map is filled only after the whole table has parsed and, if asked, matched the required
  // digest, so a refused table leaves no digests behind.
  if (std::fread(&table[0], 1, table.size(), in) != table.size() ||
      !parseBackupDigestTable(table, tableOffset, &entries) ||
      (!requiredTable.empty() && backupTableDigest(table, false) != requiredTable)) {
    return false;
  }
  for (const BackupEntryDigest& entry : entries) (*digests)[entry.offset] = entry.digest;
  return true;
}

// Copies the whole entries of one backup file into out, with the digest of each as written into
// *written. False on a failed write; a missing or damaged input gives what it holds whole. An
// entry that does not match its input's digest for it (or, with `needsDigests`, one of an input
// that keeps none, or whose table is not `requiredTable`) gets a digest of zeros, which no entry
// matches.
bool copyEntries(const std::string& path, FILE* out, const std::unordered_set<std::string>* drop,
                 const std::unordered_set<std::string>* refresh, bool needsDigests,
                 const std::string& requiredTable, std::vector<BackupEntryDigest>* written) {
  plat::FileHandle in(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!in) return true;
  std::unordered_map<int64_t, BackupDigest> digests;
  const bool checked = readDigests(in.get(), &digests, requiredTable);
  // A file whose table is not the required one comes back as not checked; without this line its
  // entries would then count as sound.
  if (!requiredTable.empty()) needsDigests = true;
  // readDigests leaves the position near the file's end, so the walk has to go back to the header.
  if (fseeko(in.get(), 0, SEEK_SET) != 0) return true;
  char header[BackupFile::kHeaderSize];
  if (std::fread(header, 1, sizeof header, in.get()) != sizeof header ||
      std::memcmp(header, kBackupFileHeader, sizeof header) != 0) {
    return true;
  }
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const off_t sourceStart = ftello(in.get());
    unsigned char lengthBytes[2];
    if (std::fread(lengthBytes, 1, 2, in.get()) != 2) return true;
    const size_t length = static_cast<size_t>(loadLe(lengthBytes, 2));
    if (length <= 1) return true;  // the end marker (or a damaged length)
    std::string name(length, '\0');
    unsigned char fields[12];
    // The stored length counts the closing NUL: "C:\a" is stored with length 5. A name without
    // that NUL is taken as damage and ends the walk.
    if (std::fread(&name[0], 1, length, in.get()) != length || name.back() != '\0' ||
        std::fread(fields, 1, sizeof fields, in.get()) != sizeof fields) {
      return true;
    }
    const int64_t size = static_cast<int64_t>(loadLe(fields, 8));
    // A stored size with its top bit set turns negative here and ends the walk.
    if (size < 0) return true;
    const std::string filePath(name.c_str());
    const std::string key = pathKey(filePath);
    const bool keep = !drop || drop->count(key) == 0;
    BackupEntryHash sourceHash;
    // These bytes are hashed before a refresh may change the checksum in fields, because the
    // input's digest covers the old checksum.
    sourceHash.add(lengthBytes, 2);
    sourceHash.add(name.data(), length);
    sourceHash.add(fields, sizeof fields);
    if (keep && refresh && refresh->count(key) != 0) {
      // Opening the file first shows that it can be read; if it can't, the entry keeps its old
      // checksum.
      plat::FileHandle now(TUtils::fopenUtf8(filePath.c_str(), "rb"));
      if (now) storeLe(fields + 8, fileChecksum(filePath.c_str()), 4);
    }
    if (!keep) {
      if (std::fseek(in.get(), static_cast<long>(size), SEEK_CUR) != 0) return true;
      continue;
    }
    // An input cut inside the entry's data leaves no half entry: the output is cut back.
    const off_t entryStart = ftello(out);
    if (entryStart < 0 || !writeAll(out, lengthBytes, 2) || !writeAll(out, name.data(), length) ||
        !writeAll(out, fields, sizeof fields)) {
      return false;
    }
    // Started after the refresh, so the new table's digest covers the checksum really written.
    BackupEntryHash outHash;
    outHash.add(lengthBytes, 2);
    outHash.add(name.data(), length);
    outHash.add(fields, sizeof fields);
    // A size of 2500000 is copied as two blocks of 1048576 bytes and a last one of 402848; a size
    // of 0 copies nothing.
    for (int64_t left = size; left > 0;) {
      const size_t want =
          static_cast<size_t>(left < static_cast<int64_t>(kCopyBlock) ? left : kCopyBlock);
      if (std::fread(block.data(), 1, want, in.get()) != want) {
        // Buffered bytes are flushed before the cut, and the position returns to the entry's start
        // so that the next input's entries follow directly. The entry has no digest listed yet, so
        // the list needs no undoing.
        return std::fflush(out) == 0 && fseeko(out, entryStart, SEEK_SET) == 0 &&
               plat::truncateFileHere(out);
      }
      if (!writeAll(out, block.data(), want)) return false;
      sourceHash.add(block.data(), want);
      outHash.add(block.data(), want);
      left -= static_cast<int64_t>(want);
    }
    // The table is keyed by where the entry's length field starts in the input. An entry that a
    // valid table does not list is unsound too.
    const auto expected = digests.find(static_cast<int64_t>(sourceStart));
    const bool sound = checked
                           ? expected != digests.end() && expected->second == sourceHash.finish()
                           : !needsDigests;
    written->push_back(BackupEntryDigest{static_cast<int64_t>(entryStart),
                                         sound ? outHash.finish() : BackupDigest{}});
  }
}

}  // namespace

bool mergeBackupFiles(const std::string& earlier, const std::string& newer, const std::string& out,
                      const std::unordered_set<std::string>& dropFromNewer,
                      const std::unordered_set<std::string>& refresh, bool earlierKeepsDigests,
                      const std::string& earlierTable, std::string* outTable) {
  if (outTable) outTable->clear();
  // Opening empties the output before either input is read, so it must be a different file from
  // both.
  plat::FileHandle file(TUtils::fopenUtf8(out.c_str(), "wb"));
  if (!file) return false;
  // Read as an entry, this is a name length of 1 and a lone NUL, which stops the walk in
  // copyEntries.
  static const unsigned char kEnd[3] = {1, 0, 0};
  std::vector<BackupEntryDigest> digests;
  bool written = writeAll(file.get(), kBackupFileHeader, BackupFile::kHeaderSize) &&
                 copyEntries(earlier, file.get(), nullptr, &refresh, earlierKeepsDigests,
                             earlierTable, &digests) &&
                 copyEntries(newer, file.get(), &dropFromNewer, nullptr, false, "", &digests) &&
                 writeAll(file.get(), kEnd, sizeof kEnd);
  // Taken right after the end marker, since the table's footer has to record where the table
  // starts.
  const off_t tableOffset = written ? ftello(file.get()) : -1;
  if (tableOffset < 0) written = false;
  if (written) {
    const std::string table = backupDigestTable(digests, static_cast<int64_t>(tableOffset));
    written = writeAll(file.get(), table.data(), table.size());
    if (written && outTable) *outTable = backupTableDigest(table, true);
  }
  // The close stands first so that it also runs after a failed write, and its own failure makes
  // the result false.
  return file.close() && written;
}

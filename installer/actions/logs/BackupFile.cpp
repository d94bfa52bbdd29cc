/*
 * Saves copies of files in one backup file and gives them back later, checked against digests
 * where a table of these can be read. An entry is a head (name length, name, size, checksum) and
 * the data; a three-byte end marker and the digest table follow the last entry. Writing runs
 * openWrite, addFile or addBytes, then close, which adds marker and table. Reading runs openRead,
 * then restore, which takes the entries by the table's offsets or, without a usable table, one
 * after the other. The methods share one file position, so where one leaves it matters to the
 * next.
 */
#include "actions/logs/BackupFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "engine/SystemErrorText.h"
#include "engine/TestHoldPoint.h"
#include "engine/TextCut.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FileReplace.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"
#include "tutils/PConsole.h"
#include "engine/InstallerUI.h"

const char kBackupFileHeader[] = "Quill Software installer backup file.\n";

namespace {

const char kAddFileTag[] = "BackupFile::addFile";

// The system's words for a write that failed (a full disk named as such), or that it stopped short.
std::string writeFault(int code) {
  // A code of 0 means that the write reported no error yet moved fewer bytes than asked.
  return code != 0 ? systemErrorText(static_cast<unsigned>(code)) : "the write stopped short";
}

// Which field of an entry's head a short write left unwritten.
const char* headFault(uint32_t wrote, size_t nameEnd, size_t sizeEnd) {
  // The fields lie in the file in this order, so the byte count tells which one is incomplete.
  // With nameEnd 11 and sizeEnd 19, a write that stopped after 15 bytes lost the size.
  if (wrote < nameEnd) return "Error writing file name";
  if (wrote < sizeEnd) return "Error writing file size";
  return "Error writing check sum";
}
// The longest path a u16 length can describe with its NUL.
const size_t kLongestPath = 65534;
// Bytes of the header line that isBackupFile compares, and of its line buffer.
const int kHeaderLineLength = 38;
const int kFirstLineBuffer = 512;
// Front-end lines are flushed with every 32nd entry.
const int kFlushEvery = 32;

// Lowest byte first, whatever the machine's own order: 259 in two bytes is stored as 3, 1.
void storeLe(unsigned char* p, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}
// Starts at the highest byte and shifts it up as the lower ones join: the bytes 3, 1 give 1, then
// 1 * 256 + 3 = 259.
uint64_t loadLe(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The format must hold exactly one %s, which takes the path. A null sink drops the line.
void logTo(PConsole* sink, const char* format, const std::string& path) {
  if (sink) sink->logLineUncut(format, path.c_str());
}

// Reads up to count bytes, fewer only at the end of the file: 0, or the read's error.
int readFully(PFileStream& source, unsigned char* bytes, size_t count, int64_t* got) {
  *got = 0;
  // One read may bring fewer bytes than asked, so reading goes on until the count is met. After an
  // error *got still tells how many bytes came before it.
  while (static_cast<size_t>(*got) < count) {
    uint32_t read = 0;
    const int rc = source.read(bytes + *got, static_cast<uint32_t>(count - *got), &read);
    if (rc != 0) return rc;
    if (read == 0) break;
    *got += read;
  }
  return 0;
}

bool canOpenForReading(const std::string& path) {
  return static_cast<bool>(plat::FileHandle(TUtils::fopenUtf8(path.c_str(), "rb")));
}

}  // namespace

// Finishes a backup still being written, but the result is lost; a caller that needs it calls
// close() itself.
BackupFile::~BackupFile() { close(); }

// The mode becomes kWriting before the open is tried, so after a failure the object refuses
// entries and another open until close() is called.
int BackupFile::openWrite(const char* path) {
  if (mode_ != kClosed) return -1;
  mode_ = kWriting;
  digests_.clear();
  // The table digest outlives close() for the caller to read. It is cleared here so that a failed
  // backup does not show the digest of the one before.
  tableDigest_.clear();
  uint32_t written = 0;
  // Read as well: the digest of a large entry is taken from its saved copy.
  if (!path || openFile(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS_FLAG) != 0 ||
      write(kBackupFileHeader, kHeaderSize, &written) != 0 || written != kHeaderSize) {
    error_ = true;
    return -1;
  }
  return 0;
}

// Unlike openWrite, a failure here leaves the object closed and ready for another open. On success
// the position is at the first entry.
int BackupFile::openRead(const char* path) {
  if (mode_ != kClosed) return -1;
  if (!path || openFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING_FLAG) != 0) return -1;
  mode_ = kReading;
  char header[kHeaderSize];
  uint32_t got = 0;
  if (read(header, kHeaderSize, &got) != 0 || got != kHeaderSize ||
      std::memcmp(header, kBackupFileHeader, kHeaderSize) != 0) {
    PFileStream::close();
    mode_ = kClosed;
    return -1;
  }
  return 0;
}

// Ends a failed add. error_ blocks further entries until close(), and the position returns to
// where the entry began, so close() writes the end marker there and the entries before it stay
// readable.
TUtils::ErrorChain BackupFile::fail(int64_t entryStart, const char* format, ...) {
  error_ = true;
  seek(entryStart);
  va_list args;
  va_start(args, format);
  TUtils::ErrorChain error;
  error.pushArgs(kAddFileTag, TUtils::kErrWritingFile, format, args);
  va_end(args);
  return error;
}

TUtils::ErrorChain BackupFile::refusal() const {
  if (mode_ != kWriting) {
    return TUtils::ErrorChain::make(kAddFileTag, TUtils::kErrInternal, "Not in write mode");
  }
  if (error_) {
    return TUtils::ErrorChain::make(kAddFileTag, TUtils::kErrInternal, "There is a previous error");
  }
  return TUtils::ErrorChain();
}

// Appends one file as an entry. With useGiven the caller's checksum is stored in place of the
// content's own, and restoreEntry later compares the file on disk with that stored value. A file
// that is itself a backup gives the empty chain with nothing written, so the caller has to look at
// *backupFile as well.
TUtils::ErrorChain BackupFile::addFile(const char* path, int pathBufferSize, uint32_t checksum,
                                       bool useGiven, bool* backupFile) {
  if (backupFile) *backupFile = false;
  if (TUtils::ErrorChain refused = refusal(); !refused.isEmpty()) return refused;

  const int64_t start = tell();
  // The path need not end in a NUL within its buffer: the length stops at pathBufferSize, and a
  // buffer size of 0 or less gives an empty name.
  const size_t length = path ? strnlen(path, pathBufferSize > 0 ? pathBufferSize : 0) : 0;
  if (!path || length > kLongestPath) return fail(start, "Error writing file name");
  const std::string name(path, length);
  // Where the entry's fields end: the name's length and the name, the size, the checksum.
  const size_t nameEnd = 2 + length + 1;
  // For an 8-character path the name ends at 2 + 8 + 1 = 11, the size at 19 and the head at 23,
  // where the data begins.
  const size_t sizeEnd = nameEnd + 8;
  const size_t headSize = sizeEnd + 4;

  // The file is read once, into the buffer after room for the entry's fields: its first part (all
  // of it up to kWholeRead bytes) tells a backup file, and the same bytes are checksummed, hashed
  // and written.
  const int64_t size = fileSize(name.c_str());
  PFileStream source;
  const bool opened =
      source.openFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING_FLAG) == 0;
  const bool readable = opened && size > 0;
  const size_t room = readable ? static_cast<size_t>(std::min(size, kWholeRead)) : 0;
  if (bufferSize_ < headSize + room) {
    bufferSize_ = headSize + room;
    buffer_.reset(new unsigned char[bufferSize_]);  // filled by every use before it is read
  }
  unsigned char* const data = buffer_.get() + headSize;
  int64_t got = 0;
  int readError = readable ? readFully(source, data, room, &got) : 0;
  if (got >= kHeaderLineLength && std::memcmp(data, kBackupFileHeader, kHeaderLineLength) == 0) {
    if (backupFile) *backupFile = true;
    return TUtils::ErrorChain();  // a backup file is never saved into a backup
  }

  // The checksum of a file read whole is known before its bytes are written; that of a larger
  // one is folded while it is copied and written into its field afterwards, and the entry's
  // digest is then finished from the saved copy.
  const bool whole = readError == 0 && got == size;
  // An empty file needs no later step, as its sum is 0 and already in place. A first read that
  // failed or came up short also sets this; the checks after the copy loop then turn it into an
  // error.
  const bool checksumLater = !useGiven && size > 0 && !whole;
  uint32_t sum = static_cast<uint32_t>(size);
  if (!useGiven && whole) sum = checksumFold(sum, data, static_cast<size_t>(got));
  unsigned char* const head = buffer_.get();
  storeLe(head, length + 1, 2);
  std::memcpy(head + 2, name.c_str(), length + 1);
  storeLe(head + nameEnd, static_cast<uint64_t>(size), 8);
  storeLe(head + sizeEnd, useGiven ? checksum : sum, 4);
  // The entry's digest covers its bytes as they lie in the file.
  BackupEntryHash hash;
  // While the checksum is still to come its field holds a provisional value, so the digest stops
  // before it and takes the final four bytes after the copy.
  hash.add(head, checksumLater ? sizeEnd : headSize);

  // The fields and the bytes read with them in one write.
  uint32_t wrote = 0;
  int rc = write(head, static_cast<uint32_t>(headSize + static_cast<size_t>(got)), &wrote);
  if (wrote < headSize)
    return fail(start, "%s: %s", headFault(wrote, nameEnd, sizeEnd), writeFault(rc).c_str());
  // The head is already written at this point; fail() moves the position back over it. A size of 0
  // needs no open source, as there is no data to copy.
  if (size != 0 && !opened) return fail(start, "Error opening file");
  if (rc != 0) return fail(start, "Error copying stream: %s", writeFault(rc).c_str());
  int64_t put = static_cast<int64_t>(wrote - headSize);
  // The first round handles the bytes that went out with the head, later rounds the part just read
  // and written. Each folds or hashes what is held, then fetches the next part. The loop also ends
  // on a read error, at an early end of the file and after a short write; the checks below tell
  // these apart.
  for (int64_t held = got; held > 0 && put == got;) {
    if (checksumLater) {
      sum = checksumFold(sum, data, static_cast<size_t>(held));
    } else {
      hash.add(data, static_cast<size_t>(held));
    }
    if (readError != 0 || got >= size) break;
    readError =
        readFully(source, data, static_cast<size_t>(std::min(size - got, kWholeRead)), &held);
    got += held;
    rc = write(data, static_cast<uint32_t>(held), &wrote);
    put += wrote;
    if (rc != 0) return fail(start, "Error copying stream: %s", writeFault(rc).c_str());
  }
  if (readError != 0) return fail(start, "Error copying stream (%i)", readError);
  // Catches a file that became shorter after its size was taken, and a write that stopped short
  // without an error.
  if (size != 0 && (got != size || put != size)) {
    return fail(start, "Copy stream mismatch: wanted %lld bytes, read %lld, written %lld",
                static_cast<long long>(size), static_cast<long long>(got),
                static_cast<long long>(put));
  }
  if (checksumLater) {
    unsigned char field[4];
    storeLe(field, sum, 4);
    // Writing the four bytes leaves the position at the first data byte, just where hashData must
    // start. Once it has read size bytes the position is at the entry's end, ready for the next
    // entry.
    if (seek(start + static_cast<int64_t>(sizeEnd)) != 0 || write(field, 4, &wrote) != 0 ||
        wrote != 4) {
      return fail(start, "Error writing check sum");
    }
    hash.add(field, 4);
    if (!hashData(size, &hash)) return fail(start, "Error reading the saved copy back");
  }
  // Added last, so the table names complete entries and leaves out a failed one.
  digests_.push_back(BackupEntryDigest{start, hash.finish()});
  return TUtils::ErrorChain();
}

// Writes the same entry layout as addFile, with the data taken from memory and the checksum stored
// as given, not compared with the bytes. Null bytes are accepted when size is 0.
TUtils::ErrorChain BackupFile::addBytes(const char* path, int pathBufferSize,
                                        const unsigned char* bytes, size_t size, uint32_t checksum,
                                        bool* backupFile) {
  if (backupFile) *backupFile = false;
  if (TUtils::ErrorChain refused = refusal(); !refused.isEmpty()) return refused;
  const int64_t start = tell();
  const size_t length = path ? strnlen(path, pathBufferSize > 0 ? pathBufferSize : 0) : 0;
  if (!path || length > kLongestPath) return fail(start, "Error writing file name");
  if (size > 0 && !bytes) return fail(start, "Error copying stream (no bytes)");
  // The length is tested first, so the comparison does not run past the end of short data.
  if (size >= static_cast<size_t>(kHeaderLineLength) &&
      std::memcmp(bytes, kBackupFileHeader, kHeaderLineLength) == 0) {
    if (backupFile) *backupFile = true;
    return TUtils::ErrorChain();  // a backup file is never saved into a backup
  }
  const size_t nameEnd = 2 + length + 1;
  const size_t sizeEnd = nameEnd + 8;
  const size_t headSize = sizeEnd + 4;
  if (bufferSize_ < headSize) {
    bufferSize_ = headSize;
    buffer_.reset(new unsigned char[bufferSize_]);  // filled by every use before it is read
  }
  unsigned char* const head = buffer_.get();
  storeLe(head, length + 1, 2);
  std::memcpy(head + 2, path, length);
  // Set by hand, because the caller's buffer may hold no NUL at this place.
  head[2 + length] = '\0';
  storeLe(head + nameEnd, static_cast<uint64_t>(size), 8);
  storeLe(head + sizeEnd, checksum, 4);
  BackupEntryHash hash;
  hash.add(head, headSize);
  if (size > 0) hash.add(bytes, size);

  uint32_t wrote = 0;
  int rc = write(head, static_cast<uint32_t>(headSize), &wrote);
  if (wrote < headSize)
    return fail(start, "%s: %s", headFault(wrote, nameEnd, sizeEnd), writeFault(rc).c_str());
  if (rc != 0) return fail(start, "Error copying stream: %s", writeFault(rc).c_str());
  // Written in parts a u32 count can hold.
  for (size_t put = 0; put < size;) {
    // At most 1 GiB a part: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const size_t part = std::min<size_t>(size - put, size_t(1) << 30);
    rc = write(bytes + put, static_cast<uint32_t>(part), &wrote);
    if (rc != 0 || wrote != part) {
      return fail(start, "Copy stream mismatch: wanted %lld bytes, written %lld: %s",
                  static_cast<long long>(size), static_cast<long long>(put + wrote),
                  writeFault(rc).c_str());
    }
    put += part;
  }
  digests_.push_back(BackupEntryDigest{start, hash.finish()});
  return TUtils::ErrorChain();
}

// Marker and table are written even after a failed entry, so the entries saved before it can still
// be restored. The first error is the one returned, and the object ends up closed in either case.
int BackupFile::close() {
  int result = 0;
  if (mode_ == kWriting && isOpen()) {
    // Reads as an entry head with length 1 and an empty name. A non-empty path counts at least 2
    // with its NUL, so it is not taken for the marker.
    const unsigned char endMarker[3] = {1, 0, 0};
    uint32_t written = 0;
    int rc = write(endMarker, sizeof endMarker, &written);
    if (rc != 0 || written != sizeof endMarker) result = rc != 0 ? rc : -1;
    // The digests follow the end marker; a failed entry's bytes after them are cut off.
    const int64_t tableOffset = tell();
    if (result == 0 && tableOffset > 0) {
      const std::string table = backupDigestTable(digests_, tableOffset);
      rc = write(table.data(), static_cast<uint32_t>(table.size()), &written);
      if (rc != 0 || written != table.size()) result = rc != 0 ? rc : -1;
      // readDigests looks for the footer at the very end of the file; bytes of a failed entry left
      // behind the table would hide it.
      if (result == 0) result = truncate();
      // Set when marker, table and cut have all succeeded; otherwise it stays empty, and
      // writeBackupDigestRecord refuses an empty digest.
      if (result == 0) tableDigest_ = backupTableDigest(table, true);
    }
  }
  if (mode_ != kClosed && isOpen()) {
    const int rc = PFileStream::close();
    if (rc != 0 && result == 0) result = rc;
  }
  mode_ = kClosed;
  error_ = false;
  digests_.clear();
  return result;
}

// Returns 0 when the backup was read through and no entry was damaged or refused. A file that
// could not be written does not change that result: it is listed in failed_, with its reason at
// the same index of failedReasons_, so the caller must look there too.
int BackupFile::restore(PConsole* sink, InstallerUI* ui, bool force, bool requireDigests) {
  if (mode_ != kReading) return -1;
  handled_.clear();
  failed_.clear();
  failedReasons_.clear();
  damaged_.clear();
  refused_.clear();
  endedAfterWholeEntry_ = false;
  digestsMissing_ = false;
  tableRefused_ = false;
  if (ui) ui->setOverallProgress(0);
  const int64_t total = size();
  std::vector<BackupEntryDigest> digests;
  int64_t tableOffset = 0;
  std::string table;
  const bool checked = readDigests(total, &digests, &tableOffset, &table);
  // Here table holds the digest of the table, not its bytes. When one is required, a missing or
  // unreadable table is refused as well, even if requireDigests is false.
  if (tableRequired_ && (!checked || table.empty() || table != requiredTable_)) {
    // Saved copies whose table is not the one the action log names were written by someone else
    // (a copy rewritten with its table computed anew): nothing of them is given back.
    tableRefused_ = true;
    logTo(sink,
          "ERROR: The saved copies of %s are not the ones the action log names; none is "
          "restored",
          std::string(name() ? name() : ""));
    return -1;
  }
  if (!checked && requireDigests) {
    digestsMissing_ = true;
    logTo(sink, "ERROR: The saved copies of %s cannot be checked; none is restored",
          std::string(name() ? name() : ""));
    return -1;
  }
  if (seek(kHeaderSize) != 0) return -1;
  // entryPaths() puts the position back on the first entry, where the unchecked loop below starts.
  plat::removeReplacementLeftovers(entryPaths());
  if (!checked) {
    for (int k = 0;; ++k) {
      // Without digests the end of one entry is the only way to the next, so the first one that
      // cannot be read ends the run. A refused entry is stepped over, but makes the result -1 at
      // the end marker.
      const int result = restoreEntry(k, total, sink, ui, force, nullptr);
      if (result <= 0) return result == 0 && refused_.empty() ? 0 : -1;
    }
  }

  // Every entry the digests name, each from its own offset: one damaged entry does not hide the
  // ones after it.
  const int64_t endMarker = tableOffset - 3;
  // The first entry, or the end marker when there is none, must stand right behind the header. As
  // each entry must also end where the next begins, no bytes in between go unnoticed.
  bool whole = (digests.empty() ? endMarker : digests.front().offset) == kHeaderSize;
  for (size_t k = 0; k < digests.size(); ++k) {
    // An entry's end is the next one's offset, or the end marker for the last: offsets 100 and 400
    // with the marker at 900 give the ends 400 and 900.
    const EntryCheck check{digests[k].digest,
                           k + 1 < digests.size() ? digests[k + 1].offset : endMarker};
    if (seek(digests[k].offset) != 0) return -1;
    if (restoreEntry(static_cast<int>(k), total, sink, ui, force, &check) != 1) whole = false;
  }
  unsigned char marker[3] = {};
  uint32_t got = 0;
  if (seek(endMarker) != 0 || read(marker, sizeof marker, &got) != 0 || got != sizeof marker ||
      marker[0] != 1 || marker[1] != 0 || marker[2] != 0) {
    whole = false;
  }
  // Passes no line, just the flush, for lines added since the last 32nd entry.
  if (ui) ui->addLogLine(nullptr, true);
  return whole && damaged_.empty() && refused_.empty() ? 0 : -1;
}

// Reads the footer, then the table it points to; false when either cannot be read or does not fit
// the file. The position stays where the last read ended, so callers seek before they go on.
bool BackupFile::readDigests(int64_t total, std::vector<BackupEntryDigest>* digests,
                             int64_t* tableOffset, std::string* tableDigest) {
  if (tableDigest) tableDigest->clear();
  unsigned char footer[kBackupDigestFooterSize];
  uint32_t got = 0;
  int64_t tableSize = 0;
  if (total < kHeaderSize + 3 + kBackupDigestFooterSize ||
      seek(total - kBackupDigestFooterSize) != 0 || read(footer, sizeof footer, &got) != 0 ||
      got != sizeof footer || !readBackupDigestFooter(footer, total, tableOffset, &tableSize) ||
      *tableOffset < kHeaderSize + 3) {
    return false;
  }
  std::string table(static_cast<size_t>(tableSize), '\0');
  if (seek(*tableOffset) != 0 || read(&table[0], static_cast<uint32_t>(tableSize), &got) != 0 ||
      got != tableSize || !parseBackupDigestTable(table, *tableOffset, digests)) {
    return false;
  }
  if (tableDigest) *tableDigest = backupTableDigest(table, false);
  return true;
}

// Hashes size bytes from the current position and leaves the position behind them. After false the
// hash has taken part of the data and is of no further use.
bool BackupFile::hashData(int64_t size, BackupEntryHash* hash) {
  std::vector<char> block(kCopyBlock);
  for (int64_t left = size; left > 0;) {
    const uint32_t want = static_cast<uint32_t>(left < kCopyBlock ? left : kCopyBlock);
    uint32_t got = 0;
    if (read(block.data(), want, &got) != 0 || got != want) return false;
    hash->add(block.data(), got);
    left -= got;
  }
  return true;
}

// Compares the saved data at the current position with a file on disk. Reading goes on after a
// difference, or when the file did not open, because the caller needs the hash over all of the
// data.
bool BackupFile::dataMatchesFile(const std::string& path, int64_t size, BackupEntryHash* hash) {
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "rb"));
  bool same = static_cast<bool>(file);
  std::vector<char> block(kCopyBlock);
  std::vector<char> onDisk(same ? kCopyBlock : 0);
  for (int64_t left = size; left > 0;) {
    const uint32_t want = static_cast<uint32_t>(left < kCopyBlock ? left : kCopyBlock);
    uint32_t got = 0;
    if (read(block.data(), want, &got) != 0 || got != want) return false;
    if (hash) hash->add(block.data(), got);
    same = same && std::fread(onDisk.data(), 1, got, file.get()) == got &&
           std::memcmp(onDisk.data(), block.data(), got) == 0;
    left -= got;
  }
  // A file that goes on after the saved data is no match. same is tested first, as the stream is
  // null when the file did not open.
  return same && std::fgetc(file.get()) == EOF;
}

// The -1 lets restoreEntry report and return in one statement; restore() then goes on with the
// next entry of the table.
int BackupFile::damagedEntry(const std::string& path, PConsole* sink, InstallerUI* ui, bool flush) {
  damaged_.push_back(path);
  logTo(sink, "ERROR: The saved copy of %s is damaged; it is not restored", path);
  if (ui)
    ui->addLogLine(("FAILED to restore " + path + ": its saved copy is damaged").c_str(), flush);
  return -1;
}

// The walk ends at the first head it cannot read, while the table's offsets reach the entries
// behind it, so both are used. An intact backup with digests therefore lists its paths twice.
std::vector<std::string> BackupFile::savedPaths() {
  std::vector<std::string> paths;
  if (mode_ != kReading || seek(kHeaderSize) != 0) return paths;
  paths = entryPaths();
  std::vector<BackupEntryDigest> digests;
  int64_t tableOffset = 0;
  if (readDigests(size(), &digests, &tableOffset)) {
    // A 16-bit length goes up to 65535, so 65536 bytes keep name[length] inside the buffer.
    std::vector<char> name(65536);
    for (const BackupEntryDigest& digest : digests) {
      uint16_t length = 0;
      uint32_t count = 0;
      // count includes the two bytes of the length itself: a name of stored length 9 must have
      // read 11.
      if (seek(digest.offset) == 0 && readShortString(name.data(), &length, &count) == 0 &&
          length > 1 && count == length + 2u) {
        name[length] = '\0';
        paths.emplace_back(name.data());
      }
    }
  }
  seek(kHeaderSize);
  return paths;
}

// Lists the paths whose file is missing or differs from the saved copy, byte by byte; stored
// checksums and digest values are not consulted. Entries whose head cannot be read are left out.
std::vector<std::string> BackupFile::copiesNotGivenBack() {
  std::vector<std::string> left;
  if (mode_ != kReading || seek(kHeaderSize) != 0) return left;
  std::vector<int64_t> offsets;
  std::vector<BackupEntryDigest> digests;
  int64_t tableOffset = 0;
  if (readDigests(size(), &digests, &tableOffset)) {
    for (const BackupEntryDigest& digest : digests) offsets.push_back(digest.offset);
  } else if (seek(kHeaderSize) == 0) {
    entryPaths(&offsets);
  }
  std::vector<char> name(65536);
  for (const int64_t offset : offsets) {
    uint16_t length = 0;
    uint32_t count = 0;
    unsigned char fields[12];
    uint32_t got = 0;
    if (seek(offset) != 0 || readShortString(name.data(), &length, &count) != 0 || length <= 1 ||
        count != length + 2u || read(fields, sizeof fields, &got) != 0 || got != sizeof fields) {
      continue;
    }
    name[length] = '\0';
    const int64_t saved = static_cast<int64_t>(loadLe(fields, 8));
    if (saved < 0 || !dataMatchesFile(name.data(), saved, nullptr)) left.emplace_back(name.data());
  }
  seek(kHeaderSize);
  return left;
}

// Walks from the current position and puts it back at the end. The walk stops at the end marker or
// at the first entry cut short; offsets, when given, gets one value for each path returned.
std::vector<std::string> BackupFile::entryPaths(std::vector<int64_t>* offsets) {
  std::vector<std::string> paths;
  const int64_t start = tell();
  const int64_t total = size();
  std::vector<char> name(65536);
  for (;;) {
    const int64_t entryStart = tell();
    uint16_t length = 0;
    uint32_t count = 0;
    unsigned char fields[12];
    uint32_t got = 0;
    if (readShortString(name.data(), &length, &count) != 0 || length <= 1 || count != length + 2u ||
        read(fields, sizeof fields, &got) != 0 || got != sizeof fields) {
      break;
    }
    name[length] = '\0';
    const int64_t size = static_cast<int64_t>(loadLe(fields, 8));
    const int64_t dataStart = tell();
    // Compared by subtraction, because dataStart + size could overflow with a damaged size.
    if (size < 0 || dataStart < 0 || size > total - dataStart) break;
    paths.emplace_back(name.data());
    if (offsets) offsets->push_back(entryStart);
    if (seek(dataStart + size) != 0) break;
  }
  seek(start);
  return paths;
}

// Copies size bytes from the current position to path. The file in place is not replaced before
// commit(), so damaged data leaves it as it was. After kNotWritten, writeBackFault_ holds the
// reason.
BackupFile::WriteBack BackupFile::writeBack(const std::string& path, int64_t size,
                                            BackupEntryHash* hash, const EntryCheck* check) {
  // A saved copy is written beside its place and renamed over it: a link that stands there now is
  // replaced, never written through.
  TUtils::FileReplacement target;
  writeBackFault_.clear();
  // Reads errno, so it has to run right after the step that failed.
  const auto fault = [this]() {
    writeBackFault_ = systemErrorText(plat::winErrorFromErrno(errno));
    return WriteBack::kNotWritten;
  };
  if (!target.open(path.c_str(), "wb", plat::LinkAtTarget::kReplace)) {
    writeBackFault_ = systemErrorText(plat::winErrorFromErrno(errno));
    // Not written either way; a damaged entry is told as damaged all the same.
    if (check && (!hashData(size, hash) || hash->finish() != check->digest)) {
      return WriteBack::kDamaged;
    }
    return WriteBack::kNotWritten;
  }
  std::vector<char> block(kCopyBlock);
  for (int64_t left = size; left > 0;) {
    const uint32_t want = static_cast<uint32_t>(left < kCopyBlock ? left : kCopyBlock);
    uint32_t got = 0;
    if (read(block.data(), want, &got) != 0 || got != want) {
      writeBackFault_ = "its saved copy cannot be read";
      return WriteBack::kNotWritten;
    }
    if (std::fwrite(block.data(), 1, got, target.stream()) != got) return fault();
    if (check) hash->add(block.data(), got);
    left -= got;
  }
  // A damaged copy never takes the file's place: the new file goes with `target`.
  if (check && hash->finish() != check->digest) return WriteBack::kDamaged;
  testHoldPoint("restore");
  return target.commit() == TUtils::FileReplacement::kCommitted ? WriteBack::kWritten : fault();
}

// Handles the entry at the current position. 1 means go on, also when the file could not be
// written, as the entry itself was readable. 0 is the end marker of an unchecked run. -1 is an
// entry that is damaged or cannot be read, or one refused in a checked run.
int BackupFile::restoreEntry(int k, int64_t total, PConsole* sink, InstallerUI* ui, bool force,
                             const EntryCheck* check) {
  std::vector<char> name(65536);
  uint16_t length = 0;
  uint32_t count = 0;
  const int64_t entryStart = tell();
  const bool flush = k % kFlushEvery == kFlushEvery - 1;
  const std::string unnamed = "the entry at byte " + std::to_string(entryStart);
  if (readShortString(name.data(), &length, &count) != 0 || count < 2) {
    if (check) return damagedEntry(unnamed, sink, ui, flush);
    // Tells a file that stops between two entries, without its end marker, from one cut inside an
    // entry.
    endedAfterWholeEntry_ = entryStart >= 0 && entryStart == total;
    return -1;
  }
  if (length == 1 && !check) {
    if (ui) ui->addLogLine(nullptr, true);
    return 0;
  }
  if (length <= 1 || count != length + 2u) {
    return check ? damagedEntry(unnamed, sink, ui, flush) : -1;
  }
  BackupEntryHash hash;
  unsigned char lengthField[2];
  storeLe(lengthField, length, 2);
  // The head is hashed in the order it has in the file, as addFile and addBytes did; another order
  // would give another digest.
  hash.add(lengthField, sizeof lengthField);
  hash.add(name.data(), length);
  name[length] = '\0';
  const std::string path(name.data());

  unsigned char fields[12];
  uint32_t got = 0;
  if (read(fields, sizeof fields, &got) != 0 || got != sizeof fields) {
    return check ? damagedEntry(path, sink, ui, flush) : -1;
  }
  hash.add(fields, sizeof fields);
  const int64_t size = static_cast<int64_t>(loadLe(fields, 8));
  const uint32_t saved = static_cast<uint32_t>(loadLe(fields + 8, 4));
  const int64_t dataStart = tell();
  // An entry whose data is cut short is damaged: nothing of it is written. A checked entry ends
  // exactly where the next one begins.
  if (size < 0 || dataStart < 0 || size > total - dataStart) {
    return check ? damagedEntry(path, sink, ui, flush) : -1;
  }
  if (check && dataStart + size != check->end) return damagedEntry(path, sink, ui, flush);

  if (restorable_ && !restorable_(path)) {
    // Not a file this backup may give back: nothing of it is written.
    refused_.push_back(path);
    logTo(sink, "ERROR: The saved copy of %s is not restored: nothing names it", path);
    if (ui) {
      ui->addLogLine(cutText("FAILED to restore " + path + ": the action log names no such file",
                             kRestoreLineMax)
                         .c_str(),
                     flush);
    }
    // A checked run finds the next entry by its offset, so -1 merely marks the run as not whole.
    // An unchecked run has to step over the data to go on.
    if (check) return -1;
    return seek(dataStart + size) == 0 ? 1 : -1;
  }

  // carry_ may take the bytes in place of a write to disk, and the entry then counts as handled.
  // In a checked run the digest must match before carry_ sees them.
  if (carryTest_ && carry_ && size < kCarryLimit && carryTest_(path)) {
    // Read whole and checked before it goes anywhere; one that cannot be carried is given back.
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    for (int64_t done = 0; done < size;) {
      const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(size - done, kCopyBlock));
      uint32_t got = 0;
      if (read(bytes.data() + done, want, &got) != 0 || got != want) {
        return check ? damagedEntry(path, sink, ui, flush) : -1;
      }
      done += got;
    }
    hash.add(bytes.data(), bytes.size());
    if (check && hash.finish() != check->digest) return damagedEntry(path, sink, ui, flush);
    if (carry_(path, bytes)) {
      logTo(sink, "The saved copy of %s is carried; the file stays", path);
      handled_.insert(path);
      return seek(dataStart + size) == 0 ? 1 : -1;
    }
    // carry_ declined, so the data is read once more from its start. The hash already holds that
    // data and is built anew from the head.
    if (seek(dataStart) != 0) return -1;
    hash = BackupEntryHash();
    hash.add(lengthField, sizeof lengthField);
    hash.add(name.data(), length);
    hash.add(fields, sizeof fields);
  }

  const uint32_t current = fileChecksum(path.c_str());
  // A checksum of 0 does not prove the file absent, as an empty file sums to 0 too; trying to open
  // it decides.
  const bool present = current != 0 || canOpenForReading(path);
  if (ui) ui->pumpEventsNow();
  // An existing file is left alone without force and counts as handled; otherwise an empty one is
  // put in place. No seek is needed, as the position is already at the entry's end.
  if (size == 0) {
    if (check && hash.finish() != check->digest) return damagedEntry(path, sink, ui, flush);
    if (present && !force) {
      handled_.insert(path);
      return 1;
    }
    TUtils::FileReplacement blank;
    if (blank.open(path.c_str(), "wb", plat::LinkAtTarget::kReplace) &&
        blank.commit() == TUtils::FileReplacement::kCommitted) {
      handled_.insert(path);
      if (ui) ui->addLogLine(cutText("Restore " + path, kRestoreLineMax).c_str(), flush);
      logTo(sink, "Zero saved size for %s; creating blank file", path);
    } else {
      const std::string reason = systemErrorText(plat::winErrorFromErrno(errno));
      failed_.push_back(path);
      failedReasons_.push_back(reason);
      if (ui) {
        ui->addLogLine(
            cutText("FAILED to restore " + path + ": " + reason, kRestoreLineMax).c_str(), flush);
      }
      logTo(sink, "ERROR: Failed to restore %s", path);
    }
    return 1;
  }

  std::string text;
  // A file whose checksum differs from the stored one has content the entry does not expect, so it
  // is kept unless force is set.
  if (!force && present && current != saved) {
    // A copy left in the backup is checked all the same: a damaged checksum must not decide.
    const bool givenBack = dataMatchesFile(path, size, check ? &hash : nullptr);
    if (check && hash.finish() != check->digest) return damagedEntry(path, sink, ui, flush);
    if (givenBack) {
      // The file is the saved copy already (an earlier run gave it back): nothing to tell.
      logTo(sink, "%s holds its saved copy already", path);
    } else {
      logTo(sink, "Saved check sum different than existing one for %s; skipping", path);
      text = "Left " + path;
    }
    handled_.insert(path);
  } else {
    // Reached when the file is absent, when its checksum equals the stored one, or under force.
    switch (writeBack(path, size, &hash, check)) {
      case WriteBack::kWritten:
        logTo(sink, "Restored %s", path);
        text = "Restore " + path;
        handled_.insert(path);
        break;
      case WriteBack::kDamaged:
        return damagedEntry(path, sink, ui, flush);
      case WriteBack::kNotWritten:
        logTo(sink, "ERROR: Failed to restore %s", path);
        text = "FAILED to restore " + path +
               (writeBackFault_.empty() ? std::string() : ": " + writeBackFault_);
        failed_.push_back(path);
        failedReasons_.push_back(writeBackFault_);
        break;
    }
  }
  // writeBack may have stopped anywhere in the data, and an unchecked run reads the next head from
  // here.
  if (seek(dataStart + size) != 0) return -1;
  if (ui) {
    if (!text.empty()) ui->addLogLine(text.c_str(), flush);
    // Rounded up: position 501 of 1000 shows 51. Entries left as they were count too, since the
    // position stands for the work done.
    const double done = total > 0 ? static_cast<double>(tell()) / static_cast<double>(total) : 1.0;
    ui->setOverallProgress(static_cast<int>(std::ceil(done * 100.0)));
  }
  return 1;
}

// The 38 characters compared include the line end, so a longer first line that starts the same way
// is no match.
bool isBackupFile(const char* path) {
  if (!path) return false;
  plat::FileHandle file(TUtils::fopenUtf8(path, "rb"));
  if (!file) return false;
  char line[kFirstLineBuffer];
  if (!std::fgets(line, sizeof line, file.get())) return false;
  return std::strncmp(line, kBackupFileHeader, kHeaderLineLength) == 0;
}

// XORs four-byte words, then the leftover bytes singly: sum 5 with the bytes 1, 0, 0, 0, 2 gives 5
// ^ 1 = 4, then 4 ^ 2 = 6. Data folded in parts gives the same sum as in one piece when each part
// but the last is a multiple of 4 long.
uint32_t checksumFold(uint32_t sum, const unsigned char* bytes, size_t count) {
  size_t i = 0;
  for (; i + 4 <= count; i += 4) sum ^= static_cast<uint32_t>(loadLe(bytes + i, 4));
  for (; i < count; ++i) sum ^= bytes[i];
  return sum;
}

// Starts from the byte count, as addFile and fileChecksum do, so the sums can be compared.
uint32_t contentChecksum(const unsigned char* bytes, size_t count) {
  return checksumFold(static_cast<uint32_t>(count), bytes, count);
}

// Returns 0 for a file that cannot be opened, a value real content can have too. With the size as
// the start, eight zero bytes give 8 and four give 4.
uint32_t fileChecksum(const char* path) {
  if (!path) return 0;
  plat::FileHandle file(TUtils::fopenUtf8(path, "rb"));
  if (!file) return 0;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return 0;
  const long long size = std::ftell(file.get());
  std::rewind(file.get());
  uint32_t sum = static_cast<uint32_t>(size);
  std::vector<unsigned char> block(BackupFile::kCopyBlock);
  for (size_t n; (n = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
    sum = checksumFold(sum, block.data(), n);
  }
  return sum;
}

// The backup file of replaced files: the files an installation replaces (or an uninstallation of
// another installation removes) are saved into one file, and restoring writes them back where the
// file on disk is still the one the installation left there; a file changed since is left alone.
//
// Layout (integers little-endian):
//   header   39 bytes   "Quill Software installer backup file." LF and one NUL
//   entries  each: u16 L (length of the path with its NUL), the path's L bytes (UTF-8, NUL last),
//            s64 size, u32 checksum, then size bytes of the saved file (none when size is 0)
//   end      u16 1 and one NUL (an entry with the empty path)
// After the end marker, where a reader of the entries never looks, the writer keeps the digest of
// each entry (BackupFileDigests.h): a restore checks every saved copy against it before giving it
// back. A file without them (written before they were kept) is restored unchecked, unless the
// restore is told that its writer kept them.
//
// The checksum (checksumFold) only tells whether a file changed; it is no protection. Which one an
// entry carries is its writer's choice: the copy step passes the checksum of the content it is
// about to install, the backup before an uninstallation takes fileChecksum of the saved file.
//
// A BackupFile is used either for writing (openWrite, addFile..., close, which writes the end
// marker) or for reading (openRead, restore, close); the mode guards against mixing both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "actions/logs/BackupFileDigests.h"
#include "tutils/ErrorChain.h"
#include "tutils/PFileStream.h"

class InstallerUI;
class PConsole;

class BackupFile : public PFileStream {
 public:
  static constexpr int kHeaderSize = 39;
  static constexpr int kCopyBlock = 32768;
  // A file saved into the backup is read this many bytes at a time (a smaller one at once).
  static constexpr int64_t kWholeRead = 1 << 20;
  // A saved copy is carried (setCarried) only when it is smaller than this: a larger one is given
  // back as usual.
  static constexpr int64_t kCarryLimit = int64_t(1) << 30;
  // Front-end text lines of a zero-size restore are cut to this many characters.
  static constexpr int kRestoreLineMax = 511;

  enum Mode { kClosed = 0, kReading = 1, kWriting = 2 };

  BackupFile() = default;
  // close, then the stream is destroyed.
  ~BackupFile() override;

  // Creates the file (or empties it) and writes the header: 0. -1 unless the file is closed; -1
  // with the error flag set when the file cannot be created or the header not written (later
  // additions then answer "There is a previous error").
  int openWrite(const char* path);
  // Opens an existing file and checks its header: 0. -1 unless the file is closed, when it cannot
  // be opened, or when the header is short or differs (the file is then closed again).
  int openRead(const char* path);
  // Saves a file: its path (at most pathBufferSize bytes of it), its size, the given checksum or
  // (useGiven false) fileChecksum of the file, and its bytes; the file is read once for all of
  // them. The empty chain on success, also for a path that is itself a backup file (nothing is
  // written for it; *backupFile, when given, tells it). Otherwise one entry tagged
  // "BackupFile::addFile"; the error flag is then set and the stream stands at the start of the
  // failed entry, so that close writes the end marker after the last complete entry.
  TUtils::ErrorChain addFile(const char* path, int pathBufferSize, uint32_t checksum, bool useGiven,
                             bool* backupFile = nullptr);
  // Saves a file the caller has read whole (the copy step reads a file once to compare it with the
  // content about to replace it and to save it): the entry addFile would write with the given
  // checksum, from `bytes` (size of them; null when size is 0). The same results as addFile, a
  // file whose bytes begin like a backup file's included.
  TUtils::ErrorChain addBytes(const char* path, int pathBufferSize, const unsigned char* bytes,
                              size_t size, uint32_t checksum, bool* backupFile = nullptr);
  // Writing: the end marker and the digests of the entries. Then the stream is closed, the mode 0
  // and the error flag cleared. 0, or the error of writing the marker or closing.
  int close() override;
  // After a writer's close that succeeded: the digest of the table of digests it wrote
  // (backupTableDigest), which the action log names; "" otherwise.
  const std::string& tableDigest() const { return tableDigest_; }
  // Writes back every saved file whose file on disk is missing or still has the saved checksum;
  // a changed file is left ("Left " + path), but for one that holds the saved copy's very bytes
  // (an earlier restore gave it back already), which needs nothing and gets no line. With `force`,
  // every saved file is written back whatever is on disk (the backup an installation takes of an
  // earlier one before removing it, which a revert puts back as it was). Lines go to the sink (may
  // be null or never opened) and to the front end (may be null). 0 when the end marker was reached;
  // -1 when the file is not open for reading or an entry is damaged or cut short (entries before it
  // are restored; the damaged one writes nothing). A saved file that cannot be written back
  // ("FAILED to restore " + path, with ": " and the system's reason when it gave one) does not stop
  // the restore; failedPaths lists it, failedReasons its reason.
  //
  // A file is written back through a new file beside it that takes its place only when whole
  // (synced), so a restore cut short leaves the file the installation wrote, never half a file; the
  // new files such a cut left beside the saved files are removed first.
  //
  // When the file keeps the digests of its entries, every entry is checked against its own before
  // anything of it is written back, and the entries are found through them: a damaged entry (its
  // name, size, checksum or bytes) is left ("FAILED to restore <path>: its saved copy is damaged",
  // damagedPaths lists it), the entries after it are still restored, and the result is -1. With
  // `requireDigests` (the log that names the file says its writer kept them), a file without a
  // readable table of digests gives nothing back and -1 (digestsMissing).
  int restore(PConsole* sink, InstallerUI* ui, bool force = false, bool requireDigests = false);

  // After restore: true for the paths the restore put back or left in place on purpose (a file
  // changed since, a present file of an empty entry). When a restore stops early, the files it
  // installed over that lie outside this set are the ones left to delete.
  bool restoredOrLeft(const std::string& path) const { return handled_.count(path) != 0; }
  const std::unordered_set<std::string>& restoredOrLeftPaths() const { return handled_; }
  // After restore: the saved files that could not be written back, in backup order. A restore
  // that reached its end marker with any of them has not brought everything back.
  const std::vector<std::string>& failedPaths() const { return failed_; }
  // The reason of each of them, in the same order ("" where none is known).
  const std::vector<std::string>& failedReasons() const { return failedReasons_; }
  // After a restore that did not reach the end marker: true when the file ended right after a
  // whole entry (it was cut there, as the backup file of a run that was stopped is), false when an
  // entry was damaged or cut inside.
  bool endedAfterWholeEntry() const { return endedAfterWholeEntry_; }
  // After restore: the entries found damaged, by the path each one names (which may itself be the
  // damaged part), in backup order; and whether a restore that had to check the entries found no
  // digests to check them against.
  const std::vector<std::string>& damagedPaths() const { return damaged_; }
  bool digestsMissing() const { return digestsMissing_; }

  // Makes the next restore give back nothing unless the file's table of digests has this digest
  // (the one the action log names): a file with another table, or none, answers -1 and
  // tableRefused(). An empty digest (a log that names none) is matched by no table.
  void requireTableDigest(std::string digest) {
    tableRequired_ = true;
    requiredTable_ = std::move(digest);
  }
  bool tableRefused() const { return tableRefused_; }

  // Restricts what a restore may give back: an entry whose path the test refuses is not written
  // (its file stays as it is), refusedPaths lists it, and the restore's result is -1. Without a
  // test every entry may be given back.
  void setRestorable(std::function<bool(const std::string&)> test) {
    restorable_ = std::move(test);
  }
  // After restore: the entries refused so, in backup order.
  const std::vector<std::string>& refusedPaths() const { return refused_; }

  // Makes a restore carry some saved copies instead of giving them back: an entry whose path `keep`
  // accepts is read and checked as any other (a damaged one is told as such), its file is left as
  // it is, and its bytes go to `carry`, which keeps them elsewhere; the path counts as restored or
  // left. An entry that `carry` refuses (false) is given back as usual.
  void setCarried(
      std::function<bool(const std::string&)> keep,
      std::function<bool(const std::string&, const std::vector<unsigned char>&)> carry) {
    carryTest_ = std::move(keep);
    carry_ = std::move(carry);
  }

  // The paths of the entries of a file open for reading: every entry a restore could reach, read
  // one after another and from the offsets of its digests.
  std::vector<std::string> savedPaths();
  // The paths of the entries of a file open for reading whose place does not hold the saved
  // copy's bytes now (another file, or none): the copies not given back. Every entry a restore
  // could reach (through the digests where the file keeps them), in backup order.
  std::vector<std::string> copiesNotGivenBack();

  int mode() const { return mode_; }
  bool hasError() const { return error_; }

 private:
  TUtils::ErrorChain fail(int64_t entryStart, const char* format, ...) TUTILS_PRINTF_FORMAT(3, 4);
  // Why no entry can be added now (not writing, or an earlier error); empty when one can.
  TUtils::ErrorChain refusal() const;
  // What an entry is checked against: its digest and where it must end.
  struct EntryCheck {
    BackupDigest digest;
    int64_t end;
  };
  enum class WriteBack { kWritten, kNotWritten, kDamaged };
  // The digests the file keeps, and where their table begins (and the table's own digest, when
  // asked): false when it keeps none.
  bool readDigests(int64_t total, std::vector<BackupEntryDigest>* digests, int64_t* tableOffset,
                   std::string* tableDigest = nullptr);
  // One entry of restore, k counting from 0: 1 read and done, 0 the end marker, -1 damaged. With
  // a check, the entry is given back only when it matches it.
  int restoreEntry(int k, int64_t total, PConsole* sink, InstallerUI* ui, bool force,
                   const EntryCheck* check);
  // Notes a damaged entry (its front-end line flushed when `flush`): -1.
  int damagedEntry(const std::string& path, PConsole* sink, InstallerUI* ui, bool flush);
  // Reads the next size bytes into the hash: true when they were there.
  bool hashData(int64_t size, BackupEntryHash* hash);
  // Reads the next size bytes into the hash (when given) and compares them with the file at path:
  // true when they were there and the file holds exactly them.
  bool dataMatchesFile(const std::string& path, int64_t size, BackupEntryHash* hash);
  // The paths of the entries from the current position on, as far as they can be read (the data
  // skipped); the position is moved back afterwards. With `offsets`, where each one begins.
  std::vector<std::string> entryPaths(std::vector<int64_t>* offsets = nullptr);
  // Copies the next size bytes of the backup into a new file that then takes the place of path.
  // With a check, the bytes go into the hash of the entry, and the new file takes the place only
  // when the entry then matches the check's digest (kDamaged otherwise).
  WriteBack writeBack(const std::string& path, int64_t size, BackupEntryHash* hash,
                      const EntryCheck* check);

  int mode_ = kClosed;
  bool error_ = false;
  std::unordered_set<std::string> handled_;
  std::vector<std::string> failed_;
  std::vector<std::string> failedReasons_;
  std::string writeBackFault_;  // why the last writeBack did not write (kNotWritten)
  bool endedAfterWholeEntry_ = false;
  std::vector<std::string> damaged_;
  std::vector<std::string> refused_;
  std::function<bool(const std::string&)> restorable_;
  std::function<bool(const std::string&)> carryTest_;
  std::function<bool(const std::string&, const std::vector<unsigned char>&)> carry_;
  bool digestsMissing_ = false;
  bool tableRequired_ = false;
  std::string requiredTable_;
  bool tableRefused_ = false;
  std::string tableDigest_;
  // Writing: the digest of every entry written whole.
  std::vector<BackupEntryDigest> digests_;
  // Writing: an entry's fields and the bytes of its file read with them.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t bufferSize_ = 0;
};

// The 38 characters of the header line (with its LF); a NUL follows it in the file.
extern const char kBackupFileHeader[];

// True when the file's first line (read into 512 bytes) begins with the header line. A null path
// or a file that cannot be opened gives false.
bool isBackupFile(const char* path);

// XORs every complete little-endian 32-bit word of the bytes into sum, then every remaining byte
// (0 to 3, each as a value 0 to 255); returns the result.
uint32_t checksumFold(uint32_t sum, const unsigned char* bytes, size_t count);
// The checksum of content about to be written: checksumFold from the low 32 bits of its length.
uint32_t contentChecksum(const unsigned char* bytes, size_t count);
// The checksum of a file: checksumFold of its bytes from the low 32 bits of its size (folded in
// blocks of 32768 bytes, which gives the same result); 0 when the file cannot be opened.
uint32_t fileChecksum(const char* path);

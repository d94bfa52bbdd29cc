// One file of the copy step (Wini::installFileRecord).
//
// A record is skipped unless its destination is set and its own and its file set's conditions
// hold. Then: its destination is expanded (a variable that cannot be expanded skips the file and
// fails the installation: a half-expanded path would put it somewhere else); the missing folders
// are created (a DIR record); the payload entry is read and, with ExpandVarsInFile, expanded whole;
// an existing file is compared by MD5 with the content about to be written (an identical one is
// not written again); an existing different file marked BackupExisting, or the uninstall copy of
// the script (an earlier installation's, which a run taken back must give back to it), is saved
// into the backup file with the checksum of the content written over it, so that a restore
// recognises it; the FILE record is written ("OVER" only for a BackupExisting file that was there
// before: a file the installation brings where there was none goes with the uninstallation,
// whatever the restore did); the file is written. A BackupExisting file that the removal of the
// earlier installation kept (IdenticalFiles.h) is named as that installation named it: one it made
// as a file that was there, one it installed over a user's file as replaced, with the user's copy
// the removal carried saved in its place (the file itself is left as it is).
//
// The record comes before the change, and names only what the run created or replaced. The
// changes are planned first and made in batches (a batch is the whole copy step unless a file is
// named twice or the contents held in memory grow large): each change's records are written,
// held in memory, as the file records are read; the saved copies of the users' files to replace
// are written into the backup file at once. Then the batch forces the backup file to disk, writes
// the records of the files replaced, forces the log to disk (one write and one sync for every
// record of the batch), and only then makes the changes in the order of their records:
//   - the missing folders (their DIR record counts them; folders that could not all be made are
//     removed again);
//   - a new file;
//   - a file that was there before and is not marked BackupExisting: named so first (EXISTED),
//     written again in place (a running program stopped if need be), or left as it is when it is
//     identical to the payload's;
//   - a user's file marked BackupExisting: its new content is written beside it, all of them are
//     forced to disk together, and each takes its file's place in one step. A stop at any point
//     leaves the user's file or the installation's, each of which the restore handles (a saved
//     copy without its record names a file still the user's, which the restore leaves; a record
//     without its replacement too; so a backup file cut by a stop holds every file the run
//     replaced);
//   - a user's file kept as it is whose saved copy was carried: recorded as a replaced one is
//     (after the sync of the backup file), with nothing to make.
// A change that cannot be made has its records taken back (with those of the changes after it,
// which are recorded again, synced and made as the next batch; the changes inside a folder that
// could not be made fail with it): a file the installer cannot write (a running program's, one it
// may not write) is never named and never deleted by the revert. A record that cannot be written
// (a full disk) leaves its change unmade, and a file whose backup failed is not overwritten, so a
// revert never loses a user's file.
//
// A record reaches the disk before what it names, so that a power cut never leaves a folder or file
// of the run that its log does not name (the next installation would take it for the user's and
// its uninstallation would leave it). The files themselves are not forced to disk one by one: the
// copy step forces all it wrote to disk together at its end, with the folders whose names it
// changed (plat::syncFilesAndChangedFolders), before its log and backup file take their places.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ExpandedContent.h"
#include "actions/IdenticalFiles.h"
#include "actions/InstallLogWriter.h"
#include "actions/PathKey.h"
#include "actions/RemoveCreatedDirs.h"
#include "engine/TestHoldPoint.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/logs/BackupFile.h"
#include "actions/wini/Wini.h"
#include "engine/FormatText.h"
#include "engine/ReportList.h"
#include "engine/SystemErrorText.h"
#include "plat/DiskSync.h"
#include "plat/Errors.h"
#include "plat/FileHandle.h"
#include "plat/FreedTogether.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"
#include "tutils/FileSystem.h"
#include "tutils/MD5.h"
#include "tutils/PathClean.h"
#include "tutils/PFileStream.h"
#include "engine/InstallerUI.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;
// Files of this size or more are not read for the comparison: they count as different.
constexpr int64_t kCompareLimit = int64_t(1) << 30;
constexpr int kFlushEvery = 32;
// The bytes a batch holds in memory of its own at most (expanded texts, entries of a payload that
// is not solid): the payload's own bytes are not counted, so a batch is most often the whole copy
// step.
constexpr size_t kBatchBytes = size_t(16) << 20;

// The path with each run of separators made one; a network path keeps the two backslashes that
// begin it (made one, \\server\share\dir would be a folder of the current drive), and a path
// rooted without a drive begins with a backslash: it names the current drive, as on Windows, and
// never the host's own root.
std::string collapsed(std::string path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  const bool network =
      path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
  if (!path.empty() && path[0] == '/') path[0] = '\\';
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  TUtils::collapseDoubleSeparators(buffer.data());
  return network ? "\\\\" + std::string(buffer.data() + 1) : std::string(buffer.data());
}

// A name that stays in its folder: no separator, not "." nor "..", not empty.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string_view::npos;
}

// The state of a file already on disk.
struct OnDisk {
  bool exists = false;
  bool differs = true;
  bool read = false;  // its bytes were read whole (the comparison's)
};

// With `keep`, the bytes read for the comparison are kept there (a file saved before it is
// replaced is read once).
OnDisk compareWithDisk(const std::string& path, const unsigned char md5[16],
                       std::vector<unsigned char>* keep) {
  OnDisk disk;
  plat::FileHandle file(TUtils::fopenUtf8(path.c_str(), "rb"));
  if (!file) return disk;
  disk.exists = true;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return disk;
  const long long size = std::ftell(file.get());
  if (size < 0 || size >= kCompareLimit) return disk;
  std::rewind(file.get());
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return disk;
  }
  unsigned char digest[16];
  TUtils::md5Digest(bytes.data(), static_cast<uint32_t>(bytes.size()), digest);
  disk.differs = std::memcmp(digest, md5, sizeof digest) != 0;
  disk.read = true;
  if (keep) keep->swap(bytes);
  return disk;
}

// Writes the content through an open stream; a stream the write fails on is closed, and the file
// it created or cut removed.
//
// A file the open has just made is empty and is only written. An existing file is written from its
// start and then cut where the content ends, never cut to nothing first: on ext4, a file emptied
// and written again has its data sent to the disk when it is closed (the file system takes it for
// a file being replaced in place), which costs a disk write per file and makes its later deletion
// slow; emptying a file the open just made would do the same.
bool writeContent(PFileStream& out, std::string_view content, const std::string& path, bool fresh) {
  uint32_t written = 0;
  int rc = fresh ? 0 : out.seek(0);
  if (rc == 0 && !content.empty()) {
    rc = out.write(content.data(), static_cast<uint32_t>(content.size()), &written);
  }
  if (rc == 0 && !fresh) rc = out.truncate();
  const int closed = out.close();
  if (rc == 0 && written == content.size() && closed == 0) return true;
  // A half-written file is of no use. The reason of the failure is the stream's (a full disk), not
  // what the removal leaves as the last error.
  const int error = rc != 0 ? rc : closed;
  TUtils::deleteFile(path.c_str());
  if (error > 0) plat::setLastError(static_cast<unsigned>(error));
  return false;
}

// Writes the content that is to replace a file beside it, closed but not yet forced to disk: the
// replacement, or null when it cannot be written (nothing is left of it then).
std::unique_ptr<TUtils::FileReplacement> writeReplacement(const std::string& path,
                                                          std::string_view content) {
  auto out = std::make_unique<TUtils::FileReplacement>();
  if (!out->open(path.c_str(), "wb")) return nullptr;
  // The reason of a failure is the write's (a full disk), not what the removal of the half-written
  // file leaves as the last error: the write is flushed before the close, so that it is known.
  const auto fail = [&out](int error) {
    out.reset();
    plat::setLastErrorFromErrno(error);
    return nullptr;
  };
  if (!content.empty() &&
      std::fwrite(content.data(), 1, content.size(), out->stream()) != content.size()) {
    return fail(errno);
  }
  if (std::fflush(out->stream()) != 0) return fail(errno);
  if (out->closeUnsynced() != TUtils::FileReplacement::kCommitted) return fail(errno);
  return out;
}

}  // namespace

void Wini::installFileRecord(InstallerUI* ui, int index, int count, InstallLogWriter& log,
                             BackupFile& backup, bool* failed) {
  const InstallFileRecord& record = files.at(index);
  if (record.dest.empty() || !evaluateCondition(record.condition)) return;
  if (record.fileSetIndex >= 0 && record.fileSetIndex < fileSets.count() &&
      !evaluateCondition(fileSets.at(record.fileSetIndex).condition)) {
    return;
  }
  const bool flush = index % kFlushEvery == kFlushEvery - 1;
  auto report = [&](const std::string& text) {
    if (ui) ui->addLogLine(text.c_str(), flush);
    if (reportList) reportList->addLine(text.c_str());
  };

  char dest[kPathBuffer] = {};
  const int needed = expandVariables(record.dest, dest, sizeof dest, true);
  if (needed <= 1 || needed > kPathBuffer) {
    logDebug("ERROR: Expanding full destination of a file: %s (alias: %s)", record.dest.c_str(),
             record.alias.c_str());
    // The user learns why (once for all the files of that destination).
    if (needed > kPathBuffer) {
      outcome.fail(formatString("ERROR: The destination %s is longer than a path may be (%d bytes)",
                                record.dest.c_str(), kPathBuffer - 1)
                       .c_str());
    } else {
      outcome.fail(
          formatString("ERROR: The destination %s could not be expanded", record.dest.c_str())
              .c_str());
    }
    report("FAILED to expand the destination " + record.dest.str() + " of " + record.alias.str());
    *failed = true;
    return;
  }

  const std::string folder = collapsed(std::string(dest) + "\\");
  // The folder the previous file was written into is there or pending (the copy step removes
  // none); files come folder by folder, so most need no look at their folder.
  const bool sameFolder = folder == copyStepFolder_;
  int missing = sameFolder ? 0 : missingDirectories(folder.c_str());
  // Levels that a pending folder makes are not missing.
  if (missing > 0 && !plannedFolders_.empty()) {
    std::string level = folder;
    for (int i = 0; i < missing; ++i) {
      while (!level.empty() && (level.back() == '\\' || level.back() == '/')) level.pop_back();
      if (level.empty() || plannedFolders_.count(pathKey(level)) != 0) {
        missing = i;
        break;
      }
      const size_t sep = level.find_last_of("\\/");
      level.resize(sep == std::string::npos ? 0 : sep);
    }
  }
  copyStepFolder_.clear();
  if (!sameFolder) {
    copyStepFolderMade_ = false;
    copyStepFolderNames_.clear();
  }
  // The missing folders are made with the batch, once their record is on disk.
  if (missing > 0) {
    PendingFile made;
    made.kind = PendingFile::kFolder;
    made.path = folder;
    made.missing = missing;
    made.mark = log.mark();
    if (!recordPending(log, made)) {
      // Not recorded, not made: the log's reason is the folder's.
      reportFailedChange(ui, "FAILED to create " + folder, "Could not create the folder " + folder,
                         log.error(), flush);
      *failed = true;
      return;
    }
    std::string level = folder;
    for (int i = 0; i < missing; ++i) {
      while (!level.empty() && (level.back() == '\\' || level.back() == '/')) level.pop_back();
      plannedFolders_.insert(pathKey(level));
      const size_t sep = level.find_last_of("\\/");
      level.resize(sep == std::string::npos ? 0 : sep);
    }
    pendingFiles_.push_back(std::move(made));
    copyStepFolderMade_ = true;
  }

  copyStepFolder_ = folder;
  const std::string path = collapsed(folder + "\\" + record.fileName.str());
  if (ui) ui->setStatusText(path.c_str());

  // The bytes written: the payload's where they lie (a large file is not copied), or the
  // expansion of the entry extracted as a text; their MD5 and checksum.
  TUtils::RefBuffer<unsigned char> data;
  std::string_view content;
  int length = 0;
  unsigned char md5[16] = {};
  const int found = record.expandVarsInFile ? payloadFile(record.alias, &length, &data, md5)
                                            : payloadFileBytes(record.alias, &content, &data, md5);
  if (found != 0) {
    if (!record.okIfMissing) {
      logDebug("ERROR: File missing from the compressed cabinet! (alias: %s)",
               record.alias.c_str());
      logFailure("ERROR: The installer holds no file %s for %s (its download may be broken)",
                 record.alias.c_str(), path.c_str());
      if (reportList) {
        reportList->addLine(("FAILED to find " + record.alias.str()).c_str(), false);
      }
      *failed = true;
    }
    return;
  }

  std::string expanded;
  if (record.expandVarsInFile) {
    expanded = expandedContent(*this, reinterpret_cast<const char*>(data.data));
    data.release();
    content = expanded;
    TUtils::md5Digest(content.data(), static_cast<uint32_t>(content.size()), md5);
  }
  // A file named twice is compared with what the first made.
  if (pendingPaths_.count(path) != 0) makePendingFiles(ui, log, backup, failed);
  // In a folder the copy step makes, only a file that a record named before can be there.
  const bool unseen = copyStepFolderMade_ && isPlainName(record.fileName.str()) &&
                      copyStepFolderNames_.insert(record.fileName.str()).second;
  // The uninstall copy of the script is the earlier installation's until this run commits: it is
  // saved and replaced like a file marked BackupExisting. A file marked so that the removal of the
  // earlier installation kept as that installation's own (it made it) is no user's file.
  const bool backupExisting =
      (record.backupExisting && !(keptByRemoval_ && keptByRemoval_->madeByEarlier(path))) ||
      (!uninstallScriptKey_.empty() && pathKey(path) == uninstallScriptKey_);
  // The user's saved copy that the removal carried for a file it kept (IdenticalFiles.h) is the
  // one the new backup file saves for it, whatever lies there now.
  std::vector<unsigned char> carriedCopy;
  const bool carried =
      backupExisting && keptByRemoval_ && keptByRemoval_->carriedCopy(path, &carriedCopy);
  // A file that may be saved is read once, for the comparison and for its saved copy.
  std::vector<unsigned char> existing;
  const OnDisk disk =
      unseen ? OnDisk()
             : compareWithDisk(path, md5, backupExisting && !carried ? &existing : nullptr);
  const bool rewrite = !disk.exists || disk.differs;
  const bool over = backupExisting && (disk.exists || carried);
  const bool replace = over && disk.differs;
  const bool savedKept = carried && !replace;

  PendingFile pending;
  pending.kind = replace        ? PendingFile::kOver
                 : savedKept    ? PendingFile::kSavedKept
                 : !disk.exists ? PendingFile::kNew
                 : rewrite      ? PendingFile::kInPlace
                                : PendingFile::kKept;
  pending.path = path;
  pending.over = over;
  pending.logTargets = record.logTargets;
  pending.flush = flush;
  pending.index = index;
  pending.count = count;
  if (pending.kind != PendingFile::kKept && pending.kind != PendingFile::kSavedKept) {
    pending.data = data;
    pending.expanded = std::move(expanded);
    if (pending.expanded.empty()) pending.content = content;
    // Only the bytes held in memory of their own count against the batch (the payload's are
    // there anyway).
    pendingBytes_ += pending.expanded.size() + (pending.data.data ? content.size() : 0);
  }

  if (replace || savedKept) {
    const uint32_t checksum =
        contentChecksum(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    if (ui) ui->pumpEventsNow();
    // The saved copy is written now; the batch forces it to disk before the record that names it.
    const int pathSize = static_cast<int>(path.size()) + 1;
    const TUtils::ErrorChain error =
        carried ? backup.addBytes(path.c_str(), pathSize, carriedCopy.data(), carriedCopy.size(),
                                  checksum)
        : disk.read
            ? backup.addBytes(path.c_str(), pathSize, existing.data(), existing.size(), checksum)
            : backup.addFile(path.c_str(), pathSize, checksum, true);
    std::vector<unsigned char>().swap(existing);
    std::vector<unsigned char>().swap(carriedCopy);
    if (!error.isEmpty()) {
      // Without its saved copy the user's file must not be overwritten.
      reportFailedChange(ui, "FAILED to back up " + path, "Could not back up the file " + path,
                         error.toString().text(), flush);
      *failed = true;
      return;
    }
    if (ui) ui->addLogLine(("Back up " + path).c_str(), flush);
  } else {
    std::vector<unsigned char>().swap(existing);
    // A file that was there before is named as such first (a revert leaves it); the records wait
    // in memory for the batch's sync.
    pending.mark = log.mark();
    if (!recordPending(log, pending)) {
      log.cutBack(pending.mark);
      // Not recorded, not made: the log's reason is the file's.
      const std::string verb = disk.exists && disk.differs ? "overwrite" : "create";
      reportFailedChange(ui, "FAILED to " + verb + " " + path,
                         "Could not " + verb + " the file " + path, log.error(), flush);
      *failed = true;
      return;
    }
  }
  if (ui) ui->pumpEventsNow();
  pendingPaths_.insert(path);
  pendingFiles_.push_back(std::move(pending));
  if (pendingBytes_ >= kBatchBytes) makePendingFiles(ui, log, backup, failed);
}

bool Wini::recordPending(InstallLogWriter& log, const PendingFile& file) {
  if (file.kind == PendingFile::kFolder) {
    return log.recordHeld(
        [&](PConsole& sink) { return writeDirRecord(sink, file.missing, file.path.c_str()); });
  }
  if ((file.logTargets & 1) == 0) return true;
  const bool existed = file.kind == PendingFile::kInPlace || file.kind == PendingFile::kKept;
  if (existed && !file.over && !log.recordHeld([&](PConsole& sink) {
        return writeExistedRecord(sink, file.path.c_str());
      })) {
    return false;
  }
  return log.recordHeld(
      [&](PConsole& sink) { return writeFileRecord(sink, file.over, file.path.c_str()); });
}

void Wini::finishCopiedFile(InstallerUI* ui, const std::string& path, int logTargets, bool existed,
                            bool fileFailed, bool flush, int index, int count,
                            const std::string& reason, bool withReason, bool kept) {
  if (!fileFailed && (logTargets & 2)) cleanupLog.addFile(path.c_str());
  if (ui) {
    const float done = count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 1.0f;
    ui->setOverallProgress(static_cast<int>(std::ceil(done * 100.0f)));
  }
  // One verb for the event, in the step's line and in the run's reason.
  const std::string verb = existed ? "overwrite" : "create";
  if (kept) {
    // A file that holds the bytes already was neither created nor overwritten.
    if (ui) ui->addLogLine(("Keep " + path).c_str(), flush);
    testHoldPoint("copy");
    return;
  }
  if (fileFailed) {
    reportFailedChange(ui, "FAILED to " + verb + " " + path,
                       withReason ? "Could not " + verb + " the file " + path : std::string(),
                       reason, flush);
  } else if (ui) {
    ui->addLogLine(((existed ? "Overwrite " : "Create ") + path).c_str(), flush);
  }
  testHoldPoint("copy");
}

void Wini::makePendingFiles(InstallerUI* ui, InstallLogWriter& log, BackupFile& backup,
                            bool* failed) {
  // The users' files replaced are freed together, not one disk wait each (FreedTogether.h); their
  // room is back when the batch returns.
  plat::FreedTogether freed;
  std::vector<PendingFile> batch;
  batch.swap(pendingFiles_);
  pendingPaths_.clear();
  pendingBytes_ = 0;
  // The folders are made below (or fail): what comes next looks at the disk again.
  plannedFolders_.clear();
  copyStepFolder_.clear();
  // A change that fails with the folder it goes into (withFolder) keeps no reason of its own for
  // the run: the folder's failure says why.
  auto finish = [&](const PendingFile& file, bool made, std::string reason = std::string(),
                    bool withFolder = false) {
    if (!made && reason.empty()) reason = lastSystemErrorText();
    if (file.kind == PendingFile::kFolder) {
      if (!made) {
        reportFailedChange(ui, "FAILED to create " + file.path,
                           "Could not create the folder " + file.path, reason, file.flush);
        *failed = true;
      }
      return;
    }
    if (!made) *failed = true;
    const bool existed = file.kind == PendingFile::kInPlace || file.kind == PendingFile::kOver;
    finishCopiedFile(ui, file.path, file.logTargets, existed, !made, file.flush, file.index,
                     file.count, reason, !withFolder, made && file.kind == PendingFile::kKept);
  };
  // The changes whose records follow their saved copies: the users' files replaced, and those
  // kept whose carried copies were saved (these first: they make no change that could fail).
  auto isOver = [](const PendingFile& file) {
    return file.kind == PendingFile::kOver || file.kind == PendingFile::kSavedKept;
  };
  auto isReplaced = [](const PendingFile& file) { return file.kind == PendingFile::kOver; };
  auto contentOf = [](const PendingFile& file) {
    return file.expanded.empty() ? file.content : std::string_view(file.expanded);
  };

  // The records of the other changes are held already; the records of the files replaced follow
  // them once their saved copies are on disk (one sync of the backup file). The changes are made
  // in the order of their records, so that taking back the records of one that cannot be made
  // takes back only records of changes not made yet.
  std::stable_partition(batch.begin(), batch.end(),
                        [&](const PendingFile& f) { return !isOver(f); });
  const auto firstOver = std::find_if(batch.begin(), batch.end(), isOver);
  std::stable_partition(firstOver, batch.end(),
                        [&](const PendingFile& f) { return !isReplaced(f); });
  if (firstOver != batch.end()) {
    const bool saved = backup.flush() == 0;
    const std::string backupReason =
        saved ? std::string() : ": " + systemErrorText(plat::winErrorFromErrno(errno));
    std::vector<PendingFile> recorded(std::make_move_iterator(batch.begin()),
                                      std::make_move_iterator(firstOver));
    for (auto file = firstOver; file != batch.end(); ++file) {
      file->mark = log.mark();
      if (!saved) {
        // Without its saved copy on disk the user's file must not be overwritten.
        reportFailedChange(ui, "FAILED to back up " + file->path,
                           "Could not back up the file " + file->path,
                           "the backup file cannot be forced to disk" + backupReason, file->flush);
        *failed = true;
        continue;
      }
      if (!recordPending(log, *file)) {
        reportFailedChange(ui, "FAILED to overwrite " + file->path,
                           "Could not overwrite the file " + file->path, log.error(), file->flush);
        *failed = true;
        continue;
      }
      recorded.push_back(std::move(*file));
    }
    batch.swap(recorded);
  }

  while (!batch.empty()) {
    // Without their records on disk none of the changes is made.
    if (!log.sync()) {
      log.cutBack(batch.front().mark);
      for (const PendingFile& file : batch) finish(file, false, log.error());
      return;
    }
    // The contents that replace users' files are written beside them and forced to disk together,
    // before the first takes its place: once every other change of the batch is made, so that the
    // space they take is not missing to those (a disk that fills leaves the users' files as they
    // are, with nothing to give back).
    auto writeReplacements = [&]() {
      std::vector<std::string> written;
      for (PendingFile& file : batch) {
        if (!isReplaced(file) || file.replacement) continue;
        file.replacement = writeReplacement(file.path, contentOf(file));
        if (file.replacement) {
          written.push_back(file.replacement->temporaryPath());
        } else {
          file.error = lastSystemErrorText();
        }
      }
      if (written.empty() || plat::syncFiles(written)) return true;
      // None of them is made: their records (the last of the log) are taken back.
      const std::string why = lastSystemErrorText();
      const auto over = std::find_if(batch.begin(), batch.end(), isReplaced);
      const bool cut = log.cutBack(over->mark);
      for (auto file = over; file != batch.end(); ++file) {
        file->replacement.reset();
        finish(*file, false, cut ? why : "the action log cannot be cut back");
      }
      return false;
    };

    size_t next = 0;
    bool made = true;
    std::string reason;
    for (; next < batch.size() && made; ++next) {
      PendingFile& file = batch[next];
      // The changes before the first user's file to replace are all made: the other changes of
      // the batch (their records come first) are made.
      if (isReplaced(file) && (next == 0 || !isReplaced(batch[next - 1])) && !writeReplacements()) {
        return;
      }
      switch (file.kind) {
        case PendingFile::kFolder: {
          int created = 0;
          made = createDirectoriesCounted(file.path.c_str(), &created) == 0;
          if (!made) {
            reason = lastSystemErrorText();
            // The record named every missing level; what was made of them goes again.
            if (created > 0) {
              removeCreatedDirs(CreatedDirRecord{file.path, file.missing}, nullptr, nullptr,
                                nullptr);
            }
          }
          break;
        }
        case PendingFile::kOver:
          made = file.replacement != nullptr;
          if (made) {
            testHoldPoint("replace");
            made = file.replacement->commit() == TUtils::FileReplacement::kCommitted;
            if (!made) reason = lastSystemErrorText();
          } else {
            reason = file.error;
          }
          file.replacement.reset();
          break;
        case PendingFile::kNew:
        case PendingFile::kInPlace: {
          const bool fresh = file.kind == PendingFile::kNew;
          PFileStream out;
          int rc = out.openFile(
              file.path.c_str(), PFileStream::GENERIC_WRITE, 0,
              fresh ? PFileStream::CREATE_ALWAYS_FLAG : PFileStream::OPEN_EXISTING_FLAG);
          // A running program's file is written once the program is stopped.
          if (rc != 0 && !fresh &&
              stopBusyExecutable(ui, file.path.c_str(), kBusyExecutableTimeoutMs)) {
            rc = out.openFile(file.path.c_str(), PFileStream::GENERIC_WRITE, 0,
                              PFileStream::CREATE_ALWAYS_FLAG);
          }
          if (debugLevel > 2) {
            logDebug("+ Creating file \"%s\" (size = %d, iores = %d)", file.path.c_str(),
                     static_cast<int>(contentOf(file).size()), rc);
          }
          made = rc == 0 && writeContent(out, contentOf(file), file.path, fresh);
          if (!made) reason = lastSystemErrorText();
          if (made) copiedFiles_.push_back(file.path);
          break;
        }
        case PendingFile::kKept:
        case PendingFile::kSavedKept:
          break;
      }
      if (made) finish(file, true);
    }
    if (made) return;
    // A change that could not be made is not named: the log is cut back to its records, which
    // takes the records of the changes after it too (none of them made yet); they are recorded
    // again and make the next batch (a replacement already written and synced waits for its
    // turn), but for those inside a folder that could not be made. The records of the changes
    // made stay as they are.
    // The records are written again: the room of the files replaced so far is back first.
    freed.drain();
    const PendingFile& failedFile = batch[next - 1];
    const bool cut = log.cutBack(failedFile.mark);
    finish(failedFile, false, reason);
    const bool folderFailed = failedFile.kind == PendingFile::kFolder;
    std::vector<PendingFile> rest;
    for (size_t i = next; i < batch.size(); ++i) {
      PendingFile& file = batch[i];
      if (folderFailed && pathIsWithin(file.path, failedFile.path)) {
        file.replacement.reset();
        finish(file, false, reason, true);
        continue;
      }
      file.mark = log.mark();
      if (!cut || !recordPending(log, file)) {
        file.replacement.reset();
        finish(file, false);
        continue;
      }
      rest.push_back(std::move(file));
    }
    batch.swap(rest);
  }
}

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
// whatever the restore did); the file is written.
//
// The record comes before the change, and names only what the run created or replaced:
//   - the missing folders are counted and their DIR record written before they are made; folders
//     that could not all be made are removed again and the record taken back;
//   - a new file's FILE record comes before the file; a file that could not be written is removed
//     and its record taken back;
//   - a user's file marked BackupExisting is read once (compared and saved from the same bytes)
//     and saved into the backup file; it waits in the batch with the new files. The batch forces
//     its saved copies to disk (one sync of the backup file), then writes their OVER records and
//     forces the log to disk, and only then are the new contents written beside the files, forced
//     to disk together (one sync of their file system), and each takes its file's place in one
//     step: a stop at any point leaves the user's file or the installation's, each of which the
//     restore handles (a saved copy without its record names a file still the user's, which the
//     restore leaves; a record without its replacement too; so a backup file cut by a stop holds
//     every file the run replaced);
//   - any other existing file is first opened for writing (a running program stopped if need be)
//     and recorded only once that succeeded, so that a file the installer cannot write (a running
//     program's, one it may not write) is never named and never deleted by the revert.
// A record that cannot be written (a full disk) leaves its change unmade, and a file whose backup
// failed is not overwritten, so a revert never loses a user's file.
//
// A record reaches the disk before what it names, so that a power cut never leaves a folder or file
// of the run that its log does not name (the next installation would take it for the user's and
// its uninstallation would leave it). A DIR record is synced before its folders are made. The new
// files are made in batches: their FILE records are gathered in memory and written in one write,
// one sync puts them all on disk, then
// the files are made (a file that cannot be made has its record taken back, with those of the
// files after it, which are recorded again and made as the next batch; a file made is never
// left without its record); anything else the copy step does makes the batch first. The files
// themselves are not forced to disk one by one: the file systems written are synced once, before
// the registration (Wini::registerUninstallEntry), and a sync of each file would make every
// installed file a disk write of its own and multiply the time of the copy step.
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
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileReplacement.h"
#include "tutils/FileSystem.h"
#include "tutils/MD5.h"
#include "tutils/PathClean.h"
#include "tutils/PFileStream.h"
#include "ui/InstallerUI.h"
#include "tutils/PathText.h"

namespace {

constexpr int kPathBuffer = TUtils::kPathBufferSize;
// Files of this size or more are not read for the comparison: they count as different.
constexpr int64_t kCompareLimit = int64_t(1) << 30;
constexpr int kFlushEvery = 32;
// The new files of one batch at most (their number, their bytes held in memory).
constexpr size_t kBatchFiles = 256;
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
  // The folder the previous file was written into is still there (the copy step removes none);
  // files come folder by folder, so most need no look at their folder.
  const bool sameFolder = folder == copyStepFolder_;
  const int missing = sameFolder ? 0 : missingDirectories(folder.c_str());
  copyStepFolder_.clear();
  if (!sameFolder) {
    copyStepFolderMade_ = false;
    copyStepFolderNames_.clear();
  }
  // The folders are made after the pending files, once their record is on disk.
  if (missing > 0) makePendingFiles(ui, log, backup, failed);
  const int64_t folderMark = log.mark();
  if (missing > 0 && (!log.record([&](PConsole& sink) {
        return writeDirRecord(sink, missing, folder.c_str());
      }) || !log.sync())) {
    logDebug("ERROR: Could not record the folder %s: %s", folder.c_str(), log.error().c_str());
    report("FAILED to create " + folder);
    *failed = true;
    return;
  }
  int created = 0;
  if (missing > 0 && createDirectoriesCounted(folder.c_str(), &created) != 0) {
    const std::string reason = lastSystemErrorText();
    logFailure("ERROR: Could not create the folder %s: %s", folder.c_str(), reason.c_str());
    report("FAILED to create " + folder + ": " + reason);
    // The record named every missing level; what was made of them goes again, and so does it.
    if (created > 0)
      removeCreatedDirs(CreatedDirRecord{folder, missing}, nullptr, nullptr, nullptr);
    log.cutBack(folderMark);
    *failed = true;
    return;
  }

  copyStepFolder_ = folder;
  if (missing > 0) copyStepFolderMade_ = true;
  if (writtenPlaces_.empty() || writtenPlaces_.back() != folder) writtenPlaces_.push_back(folder);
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
      if (reportList) reportList->addLine(("FAILED to find " + record.alias.str()).c_str());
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
  for (const PendingFile& pending : pendingFiles_) {
    if (pending.path == path) {
      makePendingFiles(ui, log, backup, failed);
      break;
    }
  }
  // In a folder the copy step made, only a file that a record named before can be there.
  const bool unseen = copyStepFolderMade_ && isPlainName(record.fileName.str()) &&
                      copyStepFolderNames_.insert(record.fileName.str()).second;
  // The uninstall copy of the script is the earlier installation's until this run commits: it is
  // saved and replaced like a file marked BackupExisting.
  const bool backupExisting = record.backupExisting || (!uninstallScriptKey_.empty() &&
                                                        pathKey(path) == uninstallScriptKey_);
  // A file that may be saved is read once, for the comparison and for its saved copy.
  std::vector<unsigned char> existing;
  const OnDisk disk =
      unseen ? OnDisk() : compareWithDisk(path, md5, backupExisting ? &existing : nullptr);
  const bool rewrite = !disk.exists || disk.differs;
  const bool over = backupExisting && disk.exists;
  const bool replace = over && disk.differs;

  // A new file, or a user's file to replace, waits for its batch.
  auto addPending = [&](int64_t mark) {
    PendingFile pending;
    pending.path = path;
    pending.data = data;
    pending.expanded = std::move(expanded);
    if (pending.expanded.empty()) pending.content = content;
    pending.logTargets = record.logTargets;
    pending.mark = mark;
    pending.flush = flush;
    pending.over = replace;
    pending.index = index;
    pending.count = count;
    pendingBytes_ += content.size();
    pendingFiles_.push_back(std::move(pending));
    if (pendingFiles_.size() >= kBatchFiles || pendingBytes_ >= kBatchBytes) {
      makePendingFiles(ui, log, backup, failed);
    }
  };
  // Any other change is made after the batch.
  if (disk.exists && !replace) makePendingFiles(ui, log, backup, failed);

  if (replace) {
    const uint32_t checksum =
        contentChecksum(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    if (ui) ui->pumpEventsNow();
    // The saved copy is written now; the batch forces it to disk before the record that names it.
    const TUtils::ErrorChain error =
        disk.read ? backup.addBytes(path.c_str(), static_cast<int>(path.size()) + 1,
                                    existing.data(), existing.size(), checksum)
                  : backup.addFile(path.c_str(), static_cast<int>(path.size()) + 1, checksum, true);
    std::vector<unsigned char>().swap(existing);
    if (!error.isEmpty()) {
      // Without its saved copy the user's file must not be overwritten.
      report("FAILED to back up " + path + ": " + error.toString().text());
      *failed = true;
      return;
    }
    if (ui) ui->addLogLine(("Back up " + path).c_str(), flush);
    addPending(0);
    return;
  }
  std::vector<unsigned char>().swap(existing);

  // Any other existing file is opened for writing before it is recorded.
  PFileStream inPlace;
  const bool writeInPlace = rewrite && disk.exists && !over;
  if (writeInPlace) {
    int rc = inPlace.openFile(path.c_str(), PFileStream::GENERIC_WRITE, 0,
                              PFileStream::OPEN_EXISTING_FLAG);
    if (rc != 0 && stopBusyExecutable(ui, path.c_str(), kBusyExecutableTimeoutMs)) {
      rc = inPlace.openFile(path.c_str(), PFileStream::GENERIC_WRITE, 0,
                            PFileStream::CREATE_ALWAYS_FLAG);
    }
    if (debugLevel > 2) {
      logDebug("+ Creating file \"%s\" (size = %d, iores = %d)", path.c_str(),
               static_cast<int>(content.size()), rc);
    }
    if (rc != 0) {
      report("FAILED to Overwrite " + path);
      *failed = true;
      return;
    }
  }

  const int64_t fileMark = log.mark();
  // A file that was there before is named as such first: a revert leaves it.
  if ((record.logTargets & 1) && disk.exists && !over &&
      !log.record([&](PConsole& sink) { return writeExistedRecord(sink, path.c_str()); })) {
    logDebug("ERROR: Could not record the file %s: %s", path.c_str(), log.error().c_str());
    report(std::string("FAILED to ") + (disk.differs ? "Overwrite " : "Create ") + path);
    *failed = true;
    return;
  }
  // A new file's record waits in memory for its batch's sync, before which the file is not made.
  const auto fileRecord = [&](PConsole& sink) { return writeFileRecord(sink, over, path.c_str()); };
  if ((record.logTargets & 1) &&
      !(disk.exists ? log.record(fileRecord) : log.recordHeld(fileRecord))) {
    log.cutBack(fileMark);
    logDebug("ERROR: Could not record the file %s: %s", path.c_str(), log.error().c_str());
    report(std::string("FAILED to ") + (disk.exists && disk.differs ? "Overwrite " : "Create ") +
           path);
    *failed = true;
    return;
  }
  if (ui) ui->pumpEventsNow();

  if (!disk.exists) {
    addPending(fileMark);
    return;
  }

  bool fileFailed = false;
  if (rewrite) {
    if (writeInPlace) {
      fileFailed = !writeContent(inPlace, content, path, false);
    } else {
      PFileStream out;
      const int rc = out.openFile(path.c_str(), PFileStream::GENERIC_WRITE, 0,
                                  PFileStream::CREATE_ALWAYS_FLAG);
      if (debugLevel > 2) {
        logDebug("+ Creating file \"%s\" (size = %d, iores = %d)", path.c_str(),
                 static_cast<int>(content.size()), rc);
      }
      fileFailed = rc != 0 || !writeContent(out, content, path, true);
    }
  }
  const std::string reason = fileFailed ? lastSystemErrorText() : std::string();
  if (fileFailed) {
    logFailure("ERROR: Could not write the file %s: %s", path.c_str(), reason.c_str());
    // A file the run did not write is not named: its record is taken back (the file the run
    // created and could not fill is removed by writeContent).
    if (record.logTargets & 1) log.cutBack(fileMark);
  }
  if (fileFailed) *failed = true;
  finishCopiedFile(ui, path, record.logTargets, disk.exists && disk.differs, fileFailed, flush,
                   index, count, reason);
}

void Wini::finishCopiedFile(InstallerUI* ui, const std::string& path, int logTargets, bool existed,
                            bool fileFailed, bool flush, int index, int count,
                            const std::string& reason) {
  if (!fileFailed && (logTargets & 2)) cleanupLog.addFile(path.c_str());
  auto report = [&](const std::string& text) {
    if (ui) ui->addLogLine(text.c_str(), flush);
    if (reportList) reportList->addLine(text.c_str());
  };
  if (ui) {
    const float done = count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 1.0f;
    ui->setOverallProgress(static_cast<int>(std::ceil(done * 100.0f)));
  }
  const std::string text = std::string(fileFailed ? "FAILED to " : "") +
                           (existed ? "Overwrite " : "Create ") + path +
                           (fileFailed && !reason.empty() ? ": " + reason : std::string());
  if (fileFailed) {
    report(text);
  } else if (ui) {
    ui->addLogLine(text.c_str(), flush);
  }
  testHoldPoint("copy");
}

void Wini::makePendingFiles(InstallerUI* ui, InstallLogWriter& log, BackupFile& backup,
                            bool* failed) {
  std::vector<PendingFile> batch;
  batch.swap(pendingFiles_);
  pendingBytes_ = 0;
  auto report = [&](const PendingFile& file, const std::string& text) {
    if (ui) ui->addLogLine(text.c_str(), file.flush);
    if (reportList) reportList->addLine(text.c_str());
    *failed = true;
  };
  auto finish = [&](const PendingFile& file, bool made, std::string reason = std::string()) {
    if (!made) {
      if (reason.empty()) reason = lastSystemErrorText();
      logFailure("ERROR: Could not write the file %s: %s", file.path.c_str(), reason.c_str());
      *failed = true;
    }
    finishCopiedFile(ui, file.path, file.logTargets, file.over, !made, file.flush, file.index,
                     file.count, reason);
  };
  auto isOver = [](const PendingFile& file) { return file.over; };

  // The new files' records are in the log already; the records of the files replaced follow them
  // once their saved copies are on disk (one sync of the backup file for the batch). The files are
  // made in the order of their records, so that taking back the record of a file that cannot be
  // made takes back only records of files not made yet.
  std::stable_partition(batch.begin(), batch.end(), [](const PendingFile& f) { return !f.over; });
  const auto firstOver = std::find_if(batch.begin(), batch.end(), isOver);
  if (firstOver != batch.end()) {
    const bool saved = backup.flush() == 0;
    std::vector<PendingFile> recorded(std::make_move_iterator(batch.begin()),
                                      std::make_move_iterator(firstOver));
    for (auto file = firstOver; file != batch.end(); ++file) {
      file->mark = log.mark();
      if (!saved) {
        // Without its saved copy on disk the user's file must not be overwritten.
        report(*file,
               "FAILED to back up " + file->path + ": the backup file cannot be forced to disk");
        continue;
      }
      if ((file->logTargets & 1) && !log.record([&](PConsole& sink) {
            return writeFileRecord(sink, true, file->path.c_str());
          })) {
        logDebug("ERROR: Could not record the file %s: %s", file->path.c_str(),
                 log.error().c_str());
        report(*file, "FAILED to Overwrite " + file->path);
        continue;
      }
      recorded.push_back(std::move(*file));
    }
    batch.swap(recorded);
  }

  while (!batch.empty()) {
    // Without their records on disk none of the files is made.
    if (!log.sync()) {
      log.cutBack(batch.front().mark);
      for (const PendingFile& file : batch) finish(file, false);
      return;
    }
    // The contents that replace users' files are written beside them and forced to disk together,
    // before the first takes its place.
    std::vector<std::string> written;
    for (PendingFile& file : batch) {
      if (!file.over || file.replacement) continue;
      const std::string_view content = file.expanded.empty() ? file.content : file.expanded;
      file.replacement = writeReplacement(file.path, content);
      if (file.replacement) {
        written.push_back(file.replacement->temporaryPath());
      } else {
        file.error = lastSystemErrorText();
      }
    }
    if (!written.empty() && !plat::syncFileSystemsOf(written)) {
      // None of them is made: their records (the last of the log) are taken back.
      const std::string reason = lastSystemErrorText();
      const auto over = std::find_if(batch.begin(), batch.end(), isOver);
      const bool cut = log.cutBack(over->mark);
      for (auto file = over; file != batch.end(); ++file) {
        file->replacement.reset();
        finish(*file, false, cut ? reason : "the action log cannot be cut back");
      }
      batch.erase(over, batch.end());
      if (!cut) {
        for (const PendingFile& file : batch) finish(file, false);
        return;
      }
      continue;
    }

    size_t next = 0;
    bool made = true;
    std::string reason;
    for (; next < batch.size() && made; ++next) {
      PendingFile& file = batch[next];
      if (file.over) {
        made = file.replacement != nullptr;
        if (made) {
          testHoldPoint("replace");
          made = file.replacement->commit() == TUtils::FileReplacement::kCommitted;
          if (!made) reason = lastSystemErrorText();
        } else {
          reason = file.error;
        }
        file.replacement.reset();
      } else {
        const std::string_view content = file.expanded.empty() ? file.content : file.expanded;
        PFileStream out;
        const int rc = out.openFile(file.path.c_str(), PFileStream::GENERIC_WRITE, 0,
                                    PFileStream::CREATE_ALWAYS_FLAG);
        if (debugLevel > 2) {
          logDebug("+ Creating file \"%s\" (size = %d, iores = %d)", file.path.c_str(),
                   static_cast<int>(content.size()), rc);
        }
        made = rc == 0 && writeContent(out, content, file.path, true);
        if (!made) reason = lastSystemErrorText();
      }
      if (made) finish(file, true);
    }
    if (made) return;
    // A file that could not be made is not named: the log is cut back to its record, which takes
    // the records of the files after it too (none of them made yet); they are recorded again and
    // make the next batch (a replacement already written and synced waits for its turn). The
    // records of the files made stay as they are.
    const PendingFile& failedFile = batch[next - 1];
    const bool cut = log.cutBack(failedFile.mark);
    finish(failedFile, false, reason);
    std::vector<PendingFile> rest;
    for (size_t i = next; i < batch.size(); ++i) {
      PendingFile& file = batch[i];
      file.mark = log.mark();
      if (!cut || ((file.logTargets & 1) && !log.recordHeld([&](PConsole& sink) {
            return writeFileRecord(sink, file.over, file.path.c_str());
          }))) {
        file.replacement.reset();
        finish(file, false);
        continue;
      }
      rest.push_back(std::move(file));
    }
    batch.swap(rest);
  }
}

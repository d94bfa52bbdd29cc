// Rewriting a user's file without ever leaving it half written: the new content goes to a temporary
// file created exclusively in the same folder; only when every write and the close succeeded does
// that file take the old one's place (keeping its permission bits, owner and group). A symbolic
// link stays: the file it leads to is the one rewritten, with the temporary file beside it. Any
// failure leaves the old file as it was and removes the temporary one; the system's reason of the
// failure (ERROR_DISK_FULL for a full disk) is then the thread's last error (plat::lastError).
#pragma once

#include <cstdio>
#include <string>

#include "plat/FileHandle.h"
#include "plat/FileReplace.h"

namespace TUtils {

class FileReplacement {
 public:
  // Results of commit.
  static const int kCommitted = 0;
  static const int kWriteFailed = 1;     // a write, the flush to disk or the close failed
  static const int kReplaceFailed = -1;  // the new file could not take the old one's place

  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Discards a temporary file that was not committed.
  ~FileReplacement();

  // Creates the temporary file beside `path` (a UTF-8 Windows path) and opens it with the C
  // runtime mode ("wt" for text with CR LF line ends, "wb"). False when it cannot be created.
  bool open(const char* path, const char* mode);
  // The same, choosing what a symbolic link at `path` does (plat::LinkAtTarget): with kReplace the
  // new file takes the link's own place and nothing is written where it leads.
  bool open(const char* path, const char* mode, plat::LinkAtTarget links);
  // The temporary file's stream while open, else null.
  FILE* stream() const { return stream_.get(); }
  // Forces the written bytes to disk, closes the stream and moves the temporary file over the
  // target. kCommitted, kWriteFailed or kReplaceFailed; after a failure the target is unchanged.
  int commit();
  // For a writer of many files that forces them to disk at once (one sync of their file system)
  // before it commits each: closes the temporary file without forcing it to disk. kCommitted when
  // every write and the close succeeded (commit then only moves the file, which the caller must
  // have forced to disk in between); otherwise kWriteFailed and the temporary file is removed.
  int closeUnsynced();
  // The temporary file's Windows path while it is open or closed unsynced, else "".
  const std::string& temporaryPath() const { return temp_; }
  // Closes and removes the temporary file, leaving the target alone.
  void discard();

 private:
  std::string target_;
  std::string temp_;
  plat::LinkAtTarget links_ = plat::LinkAtTarget::kFollow;
  plat::FileHandle stream_;

  // Discards the temporary file and leaves `code` as the last error: `result`.
  int failWith(int result, unsigned code);
};

}  // namespace TUtils

/*
 * Implements the file stream over an unbuffered C FILE and turns errno values into Windows error
 * codes. Both ways of opening, from stored settings or through openForWrite, meet in openWith,
 * which installs the handle, the write-through setting and the open count. The reading, writing
 * and moving calls then work on that one handle and its single position, and check first that it
 * exists.
 */
#include "tutils/PFileStream.h"

#include <cerrno>

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/StreamFile.h"

namespace {

// The Windows error for a file position before the start of the file.
const int kErrorNegativeSeek = 131;

int errnoCode(int err) { return static_cast<int>(plat::winErrorFromErrno(err)); }

}  // namespace

PFileStream::~PFileStream() = default;

// Chooses the fopen mode from the disposition. CREATE_ALWAYS truncates, OPEN_ALWAYS tries the
// existing file before creating one, and the rest needs the file to exist. The old file is
// released before the new one is tried, so a failed open leaves the stream without a file.
int PFileStream::openWith(bool read, bool write, uint32_t disposition, bool writeThrough) {
  if (!hasName_ || name_.empty()) return static_cast<int>(plat::ERROR_INVALID_NAME);
  file_.reset();  // a second open of a stream replaces its file
  const char* existingMode = write ? "r+b" : "rb";
  FILE* f = nullptr;
  if (disposition == CREATE_ALWAYS_FLAG) {
    f = plat::openFile(name_, read || !write ? "w+b" : "wb");
  } else {
    f = plat::openFile(name_, existingMode);
    if (!f && disposition == OPEN_ALWAYS_FLAG && plat::lastError() == plat::ERROR_FILE_NOT_FOUND) {
      // Create it without ever truncating a file that appeared meanwhile.
      f = plat::openFile(name_, "w+xb");
      // The exclusive create fails if the file appeared after the first attempt; it is then opened
      // as an existing file, contents intact.
      if (!f && plat::lastError() == plat::ERROR_ALREADY_EXISTS)
        f = plat::openFile(name_, existingMode);
      else if (!f && errno == EEXIST)
        f = plat::openFile(name_, existingMode);
    }
  }
  if (!f) return static_cast<int>(plat::lastError());
  std::setvbuf(f, nullptr, _IONBF, 0);  // every write reaches the file at once, as a handle's does
  file_.reset(f);
  writeThrough_ = writeThrough;
  ++openCount_;
  return 0;
}

int PFileStream::open() {
  // With neither right given, the stream is opened for reading.
  bool read = (access_ & GENERIC_READ) != 0 || (access_ & GENERIC_WRITE) == 0;
  bool write = (access_ & GENERIC_WRITE) != 0;
  uint32_t disp = creation_ & 3;
  // Dispositions 0 and 1 both mean an existing file: flags 5 (4 + 1) give 1, which becomes 0,
  // while flags 6 (4 + 2) keep 2.
  if (disp < OPEN_ALWAYS_FLAG) disp = OPEN_EXISTING_FLAG;
  return openWith(read, write, disp, (creation_ & WRITE_THROUGH_FLAG) != 0);
}

int PFileStream::openForWrite(const char* name, int mode) {
  if (name) {
    name_ = name;
    hasName_ = true;
  }
  // Mode 9 (8 + 1) appends with write-through; mode 0 empties the file.
  bool append = (mode & 3) == 1;
  int rc = openWith(true, true, append ? OPEN_ALWAYS_FLAG : CREATE_ALWAYS_FLAG, (mode & 8) != 0);
  if (rc != 0) return rc;
  // Appending is only a starting position: after a later seek, writes land wherever it moved to.
  if (append && fseeko(file_.get(), 0, SEEK_END) != 0) {
    int err = errnoCode(errno);
    file_.reset();
    // Takes back the count that openWith added, since the file is dropped again.
    --openCount_;
    return err;
  }
  return 0;
}

int PFileStream::close() {
  if (!file_) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
  if (!file_.close()) return errnoCode(errno);  // forgotten whatever the result
  --openCount_;
  return 0;
}

int PFileStream::flush() {
  if (!file_) return -1;
  return plat::syncFile(file_.get()) ? 0 : -1;
}

int PFileStream::write(const void* bytes, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (!file_) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
  // fwrite may store fewer bytes than asked; written then tells how many got through, along with
  // the error.
  size_t n = count ? std::fwrite(bytes, 1, count, file_.get()) : 0;
  if (written) *written = static_cast<uint32_t>(n);
  if (n < count) {
    int err = errnoCode(errno);
    // The error mark would otherwise stay on the FILE after this failure.
    std::clearerr(file_.get());
    return err;
  }
  // A failed sync returns an error although written already equals count.
  if (writeThrough_ && !plat::syncFile(file_.get())) return errnoCode(errno);
  return 0;
}

int PFileStream::read(void* buffer, uint32_t count, uint32_t* got) {
  if (got) *got = 0;
  if (!file_) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
  size_t n = count ? std::fread(buffer, 1, count, file_.get()) : 0;
  if (got) *got = static_cast<uint32_t>(n);
  // Only a real error fails the call. Reaching the end returns 0 with got below count: asking for
  // 50 bytes with 20 left gives got = 20.
  if (std::ferror(file_.get())) {
    int err = errnoCode(errno);
    std::clearerr(file_.get());
    return err;
  }
  std::clearerr(
      file_.get());  // the end of the file is no lasting state: a later read may find more
  return 0;
}

namespace {

// Turns every kind of move into an absolute target, so that one before the start can be refused
// with its own code. In a 100-byte file, -10 from the end goes to 90, and -101 gives error 131.
// Targets beyond the end are not refused.
int seekFile(FILE* f, int64_t offset, int whence) {
  if (!f) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
  off_t base = 0;
  if (whence == SEEK_CUR) base = ftello(f);
  if (whence == SEEK_END) {
    int64_t size = plat::streamFileSize(f);
    if (size < 0) return errnoCode(errno);
    base = static_cast<off_t>(size);
  }
  if (base + offset < 0) return kErrorNegativeSeek;
  if (fseeko(f, static_cast<off_t>(base + offset), SEEK_SET) != 0) return errnoCode(errno);
  return 0;
}

}  // namespace

int PFileStream::seek(int64_t position) { return seekFile(file_.get(), position, SEEK_SET); }

int PFileStream::seekBy(int64_t distance) { return seekFile(file_.get(), distance, SEEK_CUR); }

int PFileStream::seekFromEnd(int64_t distance) { return seekFile(file_.get(), distance, SEEK_END); }

int64_t PFileStream::size() {
  if (!file_) return -1;
  return plat::streamFileSize(file_.get());
}

int PFileStream::truncate() {
  if (!file_) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
  return plat::truncateFileHere(file_.get()) ? 0 : errnoCode(errno);
}

int64_t PFileStream::tell() {
  if (!file_) return -1;
  off_t pos = ftello(file_.get());
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

// Compares position with size instead of using the end-of-file mark, which read clears. Without an
// open file both are -1 and the answer is false.
bool PFileStream::atEnd() {
  int64_t pos = tell();
  int64_t end = size();
  return pos >= 0 && end >= 0 && pos >= end;
}

int PFileStream::openFile(const char* name, uint32_t access, uint32_t shareMode,
                          uint32_t creation) {
  setFile(name, access, shareMode, creation);
  return open();
}

int64_t PFileStream::fileSize(const char* name) {
  // A missing file gives -1, a directory 0.
  if (!name || !*name || !plat::exists(name)) return -1;
  if (plat::isDirectory(name)) return 0;
  return plat::fileSize(name);
}

// Only stores the settings; a file already open is unaffected until the next open().
int PFileStream::setFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t creation) {
  hasName_ = name != nullptr;
  name_ = name ? name : "";
  access_ = access;
  shareMode_ = shareMode;
  creation_ = creation;
  return 0;
}

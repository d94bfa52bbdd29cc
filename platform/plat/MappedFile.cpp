/*
 * Maps ranges of files through two separately held descriptors: the opened file's, and a duplicate
 * of it taken when the mapping is made. Control runs from openFile to createMapping, which fixes
 * the size, and then to MappedView::map, which checks a range against that size before calling
 * mmap. Each step first drops what it held before, and failures go through fail(), which records
 * the error number and returns false.
 */
#include "plat/MappedFile.h"

#include "plat/Errors.h"
#include "plat/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool fail(unsigned code) {
  setLastError(code);
  return false;
}

const uint64_t kWindowsGranularity = 65536;

}  // namespace

uint64_t allocationGranularity() {
  static const uint64_t granularity = [] {
    long page = ::sysconf(_SC_PAGESIZE);
    uint64_t g = kWindowsGranularity;
    if (page > 0 && static_cast<uint64_t>(page) > g) g = static_cast<uint64_t>(page);
    return g;
  }();
  return granularity;
}

namespace {

// Worked out as the program loads: the working out is then never under way when a thread forks (a
// forked child would wait for it for ever).
[[maybe_unused]] const bool kGranularityAtLoad = (allocationGranularity(), true);

}  // namespace

FileMapping::~FileMapping() {
  closeMapping();
  closeFile();
}

// The old file is closed before the new path is tried, so a failed open leaves no file open. A
// mapping made earlier has its own descriptor and stays usable.
bool FileMapping::openFile(std::string_view windowsPath, bool write) {
  closeFile();
  std::string host = toHostPath(windowsPath);
  if (host.empty()) return fail(ERROR_PATH_NOT_FOUND);
  int fd = ::open(host.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : winErrorFromErrno(errno));
  struct stat st;
  // Opening a folder for reading succeeds on Linux, so folders have to be turned away here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }
  fileFd_ = fd;
  fileWritable_ = write;
  return true;
}

bool FileMapping::createMapping(Protection protection) {
  closeMapping();
  if (fileFd_ < 0) return fail(ERROR_INVALID_HANDLE);
  if (protection == Protection::ReadWrite && !fileWritable_) return fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (::fstat(fileFd_, &st) != 0) return fail(winErrorFromErrno(errno));
  if (st.st_size <= 0) return fail(ERROR_FILE_INVALID);
  int fd = ::fcntl(fileFd_, F_DUPFD_CLOEXEC, 0);  // the mapping outlives a closed file handle
  if (fd < 0) return fail(winErrorFromErrno(errno));
  // Fields are set only after every check has passed; a failure above leaves no mapping, since the
  // old one is already closed.
  mapFd_ = fd;
  mapSize_ = static_cast<uint64_t>(st.st_size);
  protection_ = protection;
  return true;
}

void FileMapping::closeMapping() {
  if (mapFd_ >= 0) ::close(mapFd_);
  mapFd_ = -1;
  mapSize_ = 0;
}

void FileMapping::closeFile() {
  if (fileFd_ >= 0) ::close(fileFd_);
  fileFd_ = -1;
  fileWritable_ = false;
}

MappedView::~MappedView() { unmap(); }

bool MappedView::map(const FileMapping& mapping, uint64_t offset, uint64_t length, bool write) {
  unmap();
  if (mapping.mapFd_ < 0) return fail(ERROR_INVALID_HANDLE);
  if (offset % allocationGranularity() != 0) return fail(ERROR_MAPPED_ALIGNMENT);
  if (write && mapping.protection_ == FileMapping::Protection::ReadOnly)
    return fail(ERROR_ACCESS_DENIED);
  // This test comes before the subtractions below, which would wrap for an offset past the end.
  // With a mapping of 200000 bytes and offset 65536, length 0 becomes 134464.
  if (offset >= mapping.mapSize_) return fail(ERROR_ACCESS_DENIED);
  if (length == 0) length = mapping.mapSize_ - offset;
  if (length > mapping.mapSize_ - offset) return fail(ERROR_ACCESS_DENIED);
  int prot = PROT_READ | (write ? PROT_WRITE : 0);
  // A private mapping may be writable even over a descriptor opened for reading only, which is how
  // CopyOnWrite works without write access to the file.
  int flags = mapping.protection_ == FileMapping::Protection::ReadWrite ? MAP_SHARED : MAP_PRIVATE;
  void* p = ::mmap(nullptr, static_cast<size_t>(length), prot, flags, mapping.mapFd_,
                   static_cast<off_t>(offset));
  if (p == MAP_FAILED)
    return fail(errno == EACCES ? ERROR_ACCESS_DENIED : winErrorFromErrno(errno));
  base_ = p;
  length_ = length;
  writable_ = write;
  shared_ = flags == MAP_SHARED;
  return true;
}

bool MappedView::discard(uint64_t offset, uint64_t length) {
  if (!base_) return fail(ERROR_INVALID_HANDLE);
  if (writable_ || shared_ || offset > length_ || length > length_ - offset)
    return fail(ERROR_ACCESS_DENIED);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const uintptr_t page = pageSize > 0 ? static_cast<uintptr_t>(pageSize) : 4096;
  // Only the pages wholly inside the range. The view starts on a page.
  const uintptr_t base = reinterpret_cast<uintptr_t>(base_);
  // The start rounds up and the end rounds down. With 4096-byte pages, offset 100 and length 10000
  // give 4096 to 8192 from the base, so one page is dropped. A range holding no whole page drops
  // nothing and still succeeds.
  const uintptr_t start = (base + offset + page - 1) & ~(page - 1);
  const uintptr_t end = (base + offset + length) & ~(page - 1);
  if (end > start && ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) != 0) {
    return fail(winErrorFromErrno(errno));
  }
  return true;
}

bool MappedView::flush() {
  if (!base_) return fail(ERROR_INVALID_HANDLE);
  if (::msync(base_, static_cast<size_t>(length_), MS_SYNC) != 0)
    return fail(winErrorFromErrno(errno));
  return true;
}

bool MappedView::unmap() {
  if (!base_) return true;
  void* p = base_;
  // Cleared before munmap, so that after a failure the view counts as gone and the destructor does
  // not try again.
  base_ = nullptr;
  if (::munmap(p, static_cast<size_t>(length_)) != 0) {
    length_ = 0;
    return fail(winErrorFromErrno(errno));
  }
  length_ = 0;
  writable_ = false;
  shared_ = false;
  return true;
}

}  // namespace plat

// Views of files mapped into memory, with the Windows rules for where a view may start.
//
// A FileMapping holds a file opened for mapping and the mapping object made over it (the file's
// size at that moment); a MappedView is a range of that mapping in memory. A view's start offset
// must be a multiple of allocationGranularity(), as on Windows. A view stays valid after its
// mapping and file are closed, until it is unmapped or destroyed. Unlike Windows, this platform
// cannot stop another program from shortening a mapped file; reading a page beyond the new end then
// fails hard, so files are mapped only while nobody shortens them.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// Windows error numbers of mapping failures.
constexpr unsigned ERROR_FILE_INVALID = 1006;      // a mapping over an empty file
constexpr unsigned ERROR_MAPPED_ALIGNMENT = 1132;  // a view offset off the granularity

// The granularity of view offsets: 64 KiB as on Windows, or the page size when that is larger.
uint64_t allocationGranularity();

class FileMapping {
 public:
  // How the mapping's pages may be used: ReadOnly and CopyOnWrite mappings never change the file
  // (written pages of a CopyOnWrite view stay private to the view); ReadWrite views write through
  // to the file and need a file opened for writing.
  enum class Protection { ReadOnly, CopyOnWrite, ReadWrite };

  FileMapping() = default;
  ~FileMapping();
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Opens an existing file (a Windows path) for reading, or for reading and writing; a file held
  // before is closed first. False with lastError set.
  bool openFile(std::string_view windowsPath, bool write);
  // Makes the mapping object over the open file (its whole size now), replacing one made before.
  // False with lastError: ERROR_INVALID_HANDLE without an open file, ERROR_FILE_INVALID for an
  // empty file, ERROR_ACCESS_DENIED for ReadWrite over a file opened for reading only.
  bool createMapping(Protection protection);
  void closeMapping();
  void closeFile();

  bool fileOpen() const { return fileFd_ >= 0; }
  bool mappingOpen() const { return mapFd_ >= 0; }
  uint64_t mappingSize() const { return mapSize_; }
  Protection protection() const { return protection_; }

 private:
  friend class MappedView;

  int fileFd_ = -1;
  bool fileWritable_ = false;
  int mapFd_ = -1;
  uint64_t mapSize_ = 0;
  Protection protection_ = Protection::ReadOnly;
};

class MappedView {
 public:
  MappedView() = default;
  // Unmaps the view.
  ~MappedView();
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  // Maps `length` bytes of the mapping from `offset` (length 0: up to the end of the mapping); a
  // view held before is unmapped first. A write view needs a CopyOnWrite or ReadWrite mapping.
  // False with lastError: ERROR_INVALID_HANDLE without a mapping, ERROR_MAPPED_ALIGNMENT for an
  // offset that is not a multiple of allocationGranularity(), ERROR_ACCESS_DENIED for a range
  // beyond the mapping or a write view of a ReadOnly mapping.
  bool map(const FileMapping& mapping, uint64_t offset, uint64_t length, bool write);
  // Writes the view's changed pages of a ReadWrite mapping to the file. False with lastError.
  bool flush();
  // Releases the view (true when there was none). False with lastError.
  bool unmap();
  // Gives the memory of the whole pages inside the view's range [offset, offset + length) back
  // to the system while the view stays mapped: a read-only view of a ReadOnly or CopyOnWrite
  // mapping reads the file's bytes there again when they are next read (the file's cached pages
  // stay the system's). For a view whose bytes are done with before the view itself goes. False
  // with lastError: ERROR_INVALID_HANDLE without a view, ERROR_ACCESS_DENIED for a write view
  // (its written pages would be lost) or a range beyond the view.
  bool discard(uint64_t offset, uint64_t length);

  bool mapped() const { return base_ != nullptr; }
  char* data() const { return static_cast<char*>(base_); }
  uint64_t length() const { return length_; }
  bool writable() const { return writable_; }

 private:
  void* base_ = nullptr;
  uint64_t length_ = 0;
  bool writable_ = false;
  bool shared_ = false;  // a view of a ReadWrite mapping
};

}  // namespace plat

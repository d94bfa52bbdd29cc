// A stream over a file, named by a UTF-8 Windows path.
//
// Creation flags: the two low bits choose the disposition (2 open or create, 3 create or truncate,
// 0 and 1 open an existing file); 4 asks for sequential reading (a hint); 8 writes through to the
// disk after every write. Sharing modes are accepted and kept but not enforced on this platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "plat/FileHandle.h"
#include "tutils/PStream.h"

class PFileStream : public PStream {
 public:
  // Access rights and sharing modes, with their Windows values.
  static constexpr uint32_t GENERIC_READ = 0x80000000u;
  static constexpr uint32_t GENERIC_WRITE = 0x40000000u;
  static constexpr uint32_t FILE_SHARE_READ = 0x1u;
  static constexpr uint32_t FILE_SHARE_WRITE = 0x2u;
  // Creation flags.
  static constexpr uint32_t OPEN_EXISTING_FLAG = 0;
  static constexpr uint32_t OPEN_ALWAYS_FLAG = 2;
  static constexpr uint32_t CREATE_ALWAYS_FLAG = 3;
  static constexpr uint32_t SEQUENTIAL_SCAN_FLAG = 4;
  static constexpr uint32_t WRITE_THROUGH_FLAG = 8;

  PFileStream() = default;
  // Closes an open file.
  ~PFileStream() override;

  // Opens the stored name with the stored access and creation flags: 0, or the Windows error.
  int open() override;
  // Closes the file (forgotten in any case): 0, or the error (the open count then stays).
  int close() override;
  // Forces written data to the disk: 0 or -1.
  int flush() override;
  int write(const void* bytes, uint32_t count, uint32_t* written) override;
  int read(void* buffer, uint32_t count, uint32_t* got) override;
  int seek(int64_t position) override;
  int seekBy(int64_t distance) override;
  // Moves to size + distance (a distance back from the end is negative).
  int seekFromEnd(int64_t distance) override;
  int64_t size() override;
  // Cuts the file at the current position.
  int truncate() override;
  int64_t tell() override;
  bool atEnd() override;
  int isOpen() override { return openCount_; }

  // setFile, then open.
  virtual int openFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t creation);
  // Size of the named file (not this stream's), -1 when it is not found.
  virtual int64_t fileSize(const char* name);
  // Stores a copy of the name (none for a null name) and the three values; 0.
  virtual int setFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t creation);
  // Opens for reading and writing: mode & 3 == 1 opens or creates the file and moves to its end
  // (appending); any other mode creates it empty. Mode bit 8 writes through. A non-null name
  // replaces the stored one; the stored access, sharing and creation flags stay. 0 or the error.
  virtual int openForWrite(const char* name, int mode);

  const char* name() const { return hasName_ ? name_.c_str() : nullptr; }

 private:
  int openWith(bool read, bool write, uint32_t disposition, bool writeThrough);

  int openCount_ = 0;
  std::string name_;
  bool hasName_ = false;
  uint32_t access_ = GENERIC_READ | GENERIC_WRITE;
  uint32_t shareMode_ = FILE_SHARE_READ;
  uint32_t creation_ = OPEN_ALWAYS_FLAG;
  plat::FileHandle file_;
  bool writeThrough_ = false;
};

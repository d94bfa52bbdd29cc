// The library's byte-stream interface.
//
// Operations that can fail return 0 for success or an error code: a file stream gives the Windows
// error number of the failing call, the memory stream and this base class -1. Sizes and positions
// are 64-bit, -1 on failure. Streams are not synchronised: one thread uses a stream at a time.
#pragma once

#include <cstdint>

class PStream {
 public:
  PStream() = default;
  PStream(const PStream&) = delete;
  PStream& operator=(const PStream&) = delete;
  virtual ~PStream();

  virtual int open() = 0;
  virtual int close() = 0;
  virtual int flush() = 0;
  // Writes count bytes; *written (may be null) receives what the stream took.
  virtual int write(const void* bytes, uint32_t count, uint32_t* written) = 0;
  // Writes a NUL-terminated text without its terminator through write.
  virtual int writeText(const char* text);
  // A 16-bit little-endian length (cut to 16 bits), then that many bytes. *count receives the bytes
  // written. Fewer than 2 length bytes written gives -1; length 0 writes only the length.
  virtual int writeShortString(const void* bytes, uint32_t length, uint32_t* count);
  // Reads up to count bytes; *got (may be null) receives how many came (0 at the end).
  virtual int read(void* buffer, uint32_t count, uint32_t* got) = 0;
  // Reads a short string into a buffer of 65,535 bytes (no terminator added). *length is 0 until a
  // length was read; fewer than 2 length bytes give -1.
  virtual int readShortString(void* buffer, uint16_t* length, uint32_t* count);
  // The same with a bound: a stored length not below *bound gives -1 (the bytes stay unread);
  // otherwise the bytes are read, a NUL put after them and *bound set to the length. A stored
  // length of 0 leaves buffer and bound untouched.
  virtual int readShortStringMax(void* buffer, uint16_t* bound, uint32_t* count);
  virtual int seek(int64_t position) = 0;
  virtual int seekBy(int64_t distance) = 0;
  // Moves relative to the end; the rule differs by stream kind (see each kind).
  virtual int seekFromEnd(int64_t distance) = 0;
  virtual int64_t size() = 0;
  // Cuts the stream at its position; -1 (not supported) unless a kind says otherwise.
  virtual int truncate();
  virtual int64_t tell() = 0;
  virtual bool atEnd() = 0;
  // The open count: non-zero while open.
  virtual int isOpen() = 0;

  // Copies up to n bytes from the source into this stream in blocks (block < 1: 32 KiB; at most
  // 32 MiB), stopping after a short read. *read and *written (may be null) tell how much moved.
  // 0, the failing stream's error, or -1 when this stream took fewer bytes than were read.
  int copyFrom(PStream* source, int64_t n, int64_t* read, int64_t* written, int block);
};

// The default and the largest block of PStream::copyFrom.
const int kCopyBlockDefault = 32768;
const int kCopyBlockMax = 33554432;

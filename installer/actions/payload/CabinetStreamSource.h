// The cabinet of a product's files as the blob of a stripe stream (SolidStreamWriter), made while
// the stream is written: each file's 608-byte header with its MD5, the file's bytes, and the end
// header (PayloadHeader.h).
//
// A file of up to readOnceLimit bytes is read once, into memory; its bytes are handed out from
// there and its MD5 is taken over exactly those bytes, as late bytes of its header that a
// compressing worker computes (a file under 64 KiB is hashed at once by the reading thread). A
// larger file is read twice, in pieces: first for the MD5 its header carries, then for its bytes,
// which are hashed again on the way; a file whose two digests differ, or whose size is not the
// size given, "changed while it was packed".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/payload/SolidStreamWriter.h"

struct CabinetSourceEntry {
  std::string alias;  // the header's alias and name (cut to their fields)
  std::string name;
  std::string path;   // what the opener opens; errors name it
  uint32_t size = 0;  // the file's size when the cabinet was planned
  uint32_t kind = 0;
};

class CabinetStreamSource : public SolidBlobSource {
 public:
  // Opens a file for reading in binary mode: the stream (which the source closes), or null.
  using Opener = std::function<std::FILE*(const std::string& path)>;

  static constexpr size_t kDefaultReadOnceLimit = size_t(64) << 20;

  CabinetStreamSource(std::vector<CabinetSourceEntry> entries, Opener opener,
                      size_t readOnceLimit = kDefaultReadOnceLimit);
  ~CabinetStreamSource() override;

  // The bytes of the cabinet: every header, every file and the end header.
  int64_t blobSize() const;

  bool read(unsigned char* dst, size_t length, std::string* error) override;
  std::vector<std::unique_ptr<SolidLateBytes>> takeLateBytes() override;

 private:
  bool nextHeader(std::string* error);
  bool openEntry(std::FILE** file, std::string* error);
  bool hashInPieces(std::FILE* file, unsigned char digest[16]);
  bool copyData(unsigned char* dst, size_t n, std::string* error);
  bool changed(std::string* error);

  struct Streamed;
  class BufferPool;

  const std::vector<CabinetSourceEntry> entries_;
  const Opener opener_;
  const size_t readOnceLimit_;
  size_t entry_ = 0;      // the entry whose header comes next; entries_.size() for the end header
  int64_t position_ = 0;  // blob bytes handed out so far
  unsigned char header_[608] = {};
  size_t headerLeft_ = 0;
  size_t dataLeft_ = 0;
  std::shared_ptr<BufferPool> buffers_;     // memory for files read once, used again
  std::shared_ptr<unsigned char[]> bytes_;  // the current file, read once
  std::unique_ptr<Streamed> streamed_;      // the current file, read in pieces
  std::vector<std::unique_ptr<SolidLateBytes>> late_;
};

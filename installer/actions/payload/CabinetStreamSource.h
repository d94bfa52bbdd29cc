// The cabinet of a product's files as the blob of a stripe stream (SolidStreamWriter), made while
// the stream is written: each file's 608-byte header with its MD5, the file's bytes, and the end
// header (PayloadHeader.h).
//
// Each file is read straight into the writer's blocks and hashed on the way, while its bytes are
// still in the processor's cache, so that its MD5 is taken over exactly the bytes compressed. A
// file of up to readOnceLimit bytes is read once: its header's MD5 is left as late bytes that
// the reading resolves when it reaches the file's end (a file under 64 KiB is read and hashed
// before its header instead). A larger file is read twice: first for the MD5 its header carries,
// then for its bytes, which are hashed again; a file whose two digests differ, or whose size is
// not the size given, "changed while it was packed".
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

  // The largest file read once: its header lies within the writer's reach of its end.
  static constexpr size_t kDefaultReadOnceLimit = size_t(kSolidLateReach) - 608;

  // readOnceLimit is taken at most kDefaultReadOnceLimit.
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

  const std::vector<CabinetSourceEntry> entries_;
  const Opener opener_;
  const size_t readOnceLimit_;
  size_t entry_ = 0;      // the entry whose header comes next; entries_.size() for the end header
  int64_t position_ = 0;  // blob bytes handed out so far
  unsigned char header_[608] = {};
  size_t headerLeft_ = 0;
  size_t dataLeft_ = 0;
  std::vector<unsigned char> small_;    // the current file, when read before its header
  std::unique_ptr<Streamed> streamed_;  // the current file, when read while it is handed out
  std::vector<std::unique_ptr<SolidLateBytes>> late_;
};

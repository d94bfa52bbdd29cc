#include "CabinetBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "actions/payload/SolidStreamWriter.h"
#include "engine/TextCut.h"
#include "plat/FileHandle.h"
#include "tutils/MD5.h"
#include "tutils/ThreadManager.h"

namespace {

// A read buffer that grows to the largest file and is never cleared: reading fills it.
struct ReadBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  size_t capacity = 0;
  size_t size = 0;
};

bool readWholeFile(const std::string& path, ReadBuffer* buffer) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  if (static_cast<size_t>(size) > buffer->capacity) {
    buffer->bytes.reset(new unsigned char[static_cast<size_t>(size)]);
    buffer->capacity = static_cast<size_t>(size);
  }
  buffer->size = static_cast<size_t>(size);
  if (size > 0) in.read(reinterpret_cast<char*>(buffer->bytes.get()), size);
  return static_cast<bool>(in);
}

// Pieces in which a file is read for its MD5.
const size_t kHashPiece = size_t(1) << 20;

// The cabinet of the entries, produced in order: each entry's header (its MD5 taken by reading
// the file once), the file's bytes (read a second time), and the end header.
class CabinetSource : public SolidBlobSource {
 public:
  CabinetSource(const std::vector<PackEntry>& entries, const std::vector<uint32_t>& sizes)
      : entries_(entries), sizes_(sizes) {}

  bool read(unsigned char* dst, size_t length, std::string* error) override {
    while (length > 0) {
      if (headerLeft_ == 0 && dataLeft_ == 0 && !nextHeader(error)) return false;
      size_t n = 0;
      if (headerLeft_ > 0) {
        n = std::min(length, headerLeft_);
        std::memcpy(dst, header_ + sizeof header_ - headerLeft_, n);
        headerLeft_ -= n;
      } else {
        n = std::min(length, dataLeft_);
        if (std::fread(dst, 1, n, file_.get()) != n) return changed(error);
        dataLeft_ -= n;
        if (dataLeft_ == 0) {
          if (std::fgetc(file_.get()) != EOF) return changed(error);
          file_.reset();
        }
      }
      dst += n;
      length -= n;
    }
    return true;
  }

 private:
  bool changed(std::string* error) {
    *error = entries_[entry_ - 1].source + " changed while it was packed";
    return false;
  }

  // The header of the next entry (its file hashed and left open at its start), or the end header.
  bool nextHeader(std::string* error) {
    CabinetFileHeader header;
    if (entry_ == entries_.size()) {
      header.tag = CabinetFileHeader::kEndTag;
    } else if (entry_ > entries_.size()) {
      *error = "the cabinet is longer than its entries";
      return false;
    } else {
      const PackEntry& entry = entries_[entry_];
      file_.reset(std::fopen(entry.source.c_str(), "rb"));
      if (!file_) {
        *error = "cannot read " + entry.source;
        return false;
      }
      if (!scratch_) scratch_.reset(new unsigned char[kHashPiece]);
      TUtils::MD5 md5;
      TUtils::md5Init(&md5);
      uint64_t total = 0;
      for (;;) {
        const size_t n = std::fread(scratch_.get(), 1, kHashPiece, file_.get());
        TUtils::md5Update(&md5, scratch_.get(), static_cast<uint32_t>(n));
        total += n;
        if (n < kHashPiece) break;
      }
      ++entry_;
      if (std::ferror(file_.get()) || total != sizes_[entry_ - 1]) return changed(error);
      std::rewind(file_.get());
      header.tag = CabinetFileHeader::kFileTag;
      header.size = sizes_[entry_ - 1];
      header.storedSize = header.size;
      header.kind = entry.kind;
      TUtils::md5Final(header.md5, &md5);
      copyCut(header.name, entry.name.c_str(), sizeof header.name);
      copyCut(header.alias, entry.alias.c_str(), sizeof header.alias);
      dataLeft_ = header.size;
      if (dataLeft_ == 0) file_.reset();
      storeCabinetFileHeader(header_, header);
      headerLeft_ = sizeof header_;
      return true;
    }
    ++entry_;
    storeCabinetFileHeader(header_, header);
    headerLeft_ = sizeof header_;
    return true;
  }

  const std::vector<PackEntry>& entries_;
  const std::vector<uint32_t>& sizes_;
  size_t entry_ = 0;  // the entry whose header comes next; entries_.size() for the end header
  unsigned char header_[CabinetFileHeader::kSize] = {};
  size_t headerLeft_ = 0;
  size_t dataLeft_ = 0;
  plat::FileHandle file_;
  std::unique_ptr<unsigned char[]> scratch_;
};

}  // namespace

bool buildPayload(const std::vector<PackEntry>& entries, const PackOptions& options,
                  BuiltPayload* payload, std::string* error) {
  PayloadBuilder builder(options.legacy, options.stripes, options.level);
  ReadBuffer buffer;
  for (const PackEntry& entry : entries) {
    if (!readWholeFile(entry.source, &buffer)) {
      *error = "cannot read " + entry.source;
      return false;
    }
    if (!builder.addEntry(entry.alias, entry.name, buffer.bytes.get(), buffer.size, entry.kind,
                          error)) {
      return false;
    }
  }
  return builder.finish(payload, error);
}

bool writeSolidPayload(std::FILE* file, const std::vector<PackEntry>& entries,
                       const PackOptions& options, std::string* error) {
  std::vector<uint32_t> sizes;
  int64_t cabinet = CabinetFileHeader::kSize;
  PayloadHeader outer;
  for (const PackEntry& entry : entries) {
    struct stat info;
    if (::stat(entry.source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      *error = "cannot read " + entry.source;
      return false;
    }
    if (info.st_size >= std::numeric_limits<int32_t>::max()) {
      *error = "a file of 2 GiB or more cannot be packed: " + entry.alias;
      return false;
    }
    sizes.push_back(static_cast<uint32_t>(info.st_size));
    cabinet += CabinetFileHeader::kSize + info.st_size;
    outer.dataTotal += static_cast<uint32_t>(info.st_size);
    ++outer.entryCount;
  }
  unsigned char header[PayloadHeader::kSize];
  storePayloadHeader(header, outer);
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    *error = "cannot write the payload";
    return false;
  }
  SolidStreamOptions stream;
  stream.stripes = options.stripes;
  stream.level = options.level;
  stream.workers = options.workers > 0 ? options.workers
                                       : std::min(TUtils::defaultThreadCount(), kSolidMaxWorkers);
  CabinetSource source(entries, sizes);
  return writeSolidStream(file, cabinet, &source, stream, error);
}

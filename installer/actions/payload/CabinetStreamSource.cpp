#include "actions/payload/CabinetStreamSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "actions/payload/PayloadHeader.h"
#include "engine/TextCut.h"
#include "plat/FileHandle.h"
#include "tutils/MD5.h"

namespace {

// Files under this size are read and hashed before their header is handed out: late bytes would
// cost more than the wait.
const size_t kHashAtOnce = size_t(64) << 10;
// Pieces in which a file is read for its digest alone.
const size_t kPiece = size_t(1) << 20;
// Where the MD5 lies in a cabinet header.
const int64_t kMd5Offset = 16;

// The digest of a file read once, final once the reading has handed out the file's last byte.
struct FileDigest {
  unsigned char md5[16] = {};
};

// A header's MD5 of a file read once: the reading resolves it at the file's end.
class Md5Late : public SolidLateBytes {
 public:
  Md5Late(int64_t at, int64_t resolvedAt, std::shared_ptr<const FileDigest> digest)
      : SolidLateBytes(at, sizeof digest->md5, resolvedAt), digest_(std::move(digest)) {}
  bool compute(std::string*) override {
    std::memcpy(bytes.data(), digest_->md5, bytes.size());
    return true;
  }

 private:
  const std::shared_ptr<const FileDigest> digest_;
};

}  // namespace

// A file being handed out in pieces: its stream, the MD5 of the bytes read so far, and either the
// digest its first reading gave (read twice) or where its digest goes (read once).
struct CabinetStreamSource::Streamed {
  plat::FileHandle file;
  TUtils::MD5 md5;
  bool readTwice = false;
  unsigned char expected[16] = {};
  std::shared_ptr<FileDigest> digest;
};

CabinetStreamSource::CabinetStreamSource(std::vector<CabinetSourceEntry> entries, Opener opener,
                                         size_t readOnceLimit)
    : entries_(std::move(entries)),
      opener_(std::move(opener)),
      readOnceLimit_(std::min(readOnceLimit, kDefaultReadOnceLimit)) {}

CabinetStreamSource::~CabinetStreamSource() = default;

int64_t CabinetStreamSource::blobSize() const {
  int64_t size = CabinetFileHeader::kSize;
  for (const CabinetSourceEntry& entry : entries_) size += CabinetFileHeader::kSize + entry.size;
  return size;
}

std::vector<std::unique_ptr<SolidLateBytes>> CabinetStreamSource::takeLateBytes() {
  return std::exchange(late_, {});
}

bool CabinetStreamSource::read(unsigned char* dst, size_t length, std::string* error) {
  while (length > 0) {
    if (headerLeft_ == 0 && dataLeft_ == 0 && !nextHeader(error)) return false;
    size_t n = 0;
    if (headerLeft_ > 0) {
      n = std::min(length, headerLeft_);
      std::memcpy(dst, header_ + sizeof header_ - headerLeft_, n);
      headerLeft_ -= n;
    } else {
      n = std::min(length, dataLeft_);
      if (!copyData(dst, n, error)) return false;
    }
    dst += n;
    length -= n;
    position_ += static_cast<int64_t>(n);
  }
  return true;
}

bool CabinetStreamSource::copyData(unsigned char* dst, size_t n, std::string* error) {
  const CabinetSourceEntry& entry = entries_[entry_ - 1];
  if (!streamed_) {
    std::memcpy(dst, small_.data() + (entry.size - dataLeft_), n);
    dataLeft_ -= n;
    return true;
  }
  std::FILE* file = streamed_->file.get();
  if (std::fread(dst, 1, n, file) != n) return changed(error);
  TUtils::md5Update(&streamed_->md5, dst, static_cast<uint32_t>(n));
  dataLeft_ -= n;
  if (dataLeft_ > 0) return true;
  unsigned char digest[16];
  TUtils::md5Final(digest, &streamed_->md5);
  bool same = std::fgetc(file) == EOF;
  if (streamed_->readTwice) {
    same = same && std::memcmp(digest, streamed_->expected, sizeof digest) == 0;
  } else {
    std::memcpy(streamed_->digest->md5, digest, sizeof digest);
  }
  streamed_.reset();
  return same || changed(error);
}

bool CabinetStreamSource::changed(std::string* error) {
  *error = entries_[entry_ - 1].path + " changed while it was packed";
  return false;
}

bool CabinetStreamSource::openEntry(std::FILE** file, std::string* error) {
  *file = opener_(entries_[entry_ - 1].path);
  if (*file) return true;
  *error = "cannot read " + entries_[entry_ - 1].path;
  return false;
}

bool CabinetStreamSource::hashInPieces(std::FILE* file, unsigned char digest[16]) {
  std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
  TUtils::MD5 md5;
  TUtils::md5Init(&md5);
  uint64_t total = 0;
  for (;;) {
    const size_t n = std::fread(piece.get(), 1, kPiece, file);
    TUtils::md5Update(&md5, piece.get(), static_cast<uint32_t>(n));
    total += n;
    if (n < kPiece) break;
  }
  TUtils::md5Final(digest, &md5);
  return !std::ferror(file) && total == entries_[entry_ - 1].size;
}

// The header of the next entry, with the entry's bytes ready to be handed out after it; or the end
// header.
bool CabinetStreamSource::nextHeader(std::string* error) {
  CabinetFileHeader header;
  if (entry_ > entries_.size()) {
    *error = "the cabinet is longer than its entries";
    return false;
  }
  if (entry_ == entries_.size()) {
    header.tag = CabinetFileHeader::kEndTag;
    ++entry_;
  } else {
    const CabinetSourceEntry& entry = entries_[entry_++];
    header.tag = CabinetFileHeader::kFileTag;
    header.size = entry.size;
    header.storedSize = entry.size;
    header.kind = entry.kind;
    copyCut(header.name, entry.name.c_str(), sizeof header.name);
    copyCut(header.alias, entry.alias.c_str(), sizeof header.alias);
    std::FILE* opened = nullptr;
    if (!openEntry(&opened, error)) return false;
    plat::FileHandle file(opened);
    auto streamed = std::make_unique<Streamed>();
    if (entry.size > readOnceLimit_) {
      // Read twice: the digest now, the bytes anew from the start, hashed again on the way.
      streamed->readTwice = true;
      if (!hashInPieces(file.get(), streamed->expected)) return changed(error);
      std::memcpy(header.md5, streamed->expected, sizeof header.md5);
      file.reset();
      if (!openEntry(&opened, error)) return false;
      file.reset(opened);
    } else if (entry.size < kHashAtOnce) {
      small_.resize(entry.size);
      if (std::fread(small_.data(), 1, entry.size, file.get()) != entry.size ||
          std::fgetc(file.get()) != EOF) {
        return changed(error);
      }
      TUtils::md5Digest(small_.data(), entry.size, header.md5);
      streamed.reset();
    } else {
      streamed->digest = std::make_shared<FileDigest>();
      late_.push_back(std::make_unique<Md5Late>(position_ + kMd5Offset,
                                                position_ + CabinetFileHeader::kSize + entry.size,
                                                streamed->digest));
    }
    if (streamed) {
      TUtils::md5Init(&streamed->md5);
      streamed->file = std::move(file);
      streamed_ = std::move(streamed);
    }
    dataLeft_ = entry.size;
  }
  storeCabinetFileHeader(header_, header);
  headerLeft_ = sizeof header_;
  return true;
}

#include "actions/payload/CabinetStreamSource.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "actions/payload/PayloadHeader.h"
#include "engine/TextCut.h"
#include "plat/FileHandle.h"
#include "plat/LargeBlock.h"
#include "tutils/MD5.h"

namespace {

// Files under this size are hashed by the reading thread: a task would cost more than the hash.
const size_t kHashAtOnce = size_t(64) << 10;
// Pieces in which a large file is read.
const size_t kPiece = size_t(1) << 20;
// Where the MD5 lies in a cabinet header.
const int64_t kMd5Offset = 16;

// The MD5 of a file read into memory, computed over those very bytes; the bytes are let go then.
class Md5Late : public SolidLateBytes {
 public:
  Md5Late(int64_t at, std::shared_ptr<unsigned char[]> bytes, uint32_t size)
      : SolidLateBytes(at, 16), data_(std::move(bytes)), size_(size) {}
  bool compute(std::string*) override {
    TUtils::md5Digest(data_.get(), size_, bytes.data());
    data_.reset();
    return true;
  }

 private:
  std::shared_ptr<unsigned char[]> data_;
  const uint32_t size_;
};

}  // namespace

// Buffers for the files read once: a buffer goes back to the pool when the last of the source and
// the file's MD5 task lets it go, so that the memory of one file is used again for the next ones
// instead of being mapped and faulted in anew. Buffers are whole large pages, advised to use them:
// the first touch of a fresh small page costs a fault, and a file of megabytes takes hundreds.
class CabinetStreamSource::BufferPool : public std::enable_shared_from_this<BufferPool> {
  struct Release {
    void operator()(unsigned char* bytes) const {
      ::operator delete[](bytes, std::align_val_t(kRound));
    }
  };
  using Memory = std::unique_ptr<unsigned char[], Release>;

 public:
  // A buffer of at least size bytes.
  std::shared_ptr<unsigned char[]> take(size_t size) {
    Memory memory;
    size_t capacity = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second >= size) {
          memory = std::move(it->first);
          capacity = it->second;
          keptBytes_ -= capacity;
          free_.erase(it);
          break;
        }
      }
    }
    if (!memory) {
      capacity = (std::max<size_t>(size, 1) + kRound - 1) / kRound * kRound;
      memory.reset(
          static_cast<unsigned char*>(::operator new[](capacity, std::align_val_t(kRound))));
      plat::adviseLargeBlock(memory.get(), capacity);
    }
    std::weak_ptr<BufferPool> pool = shared_from_this();
    return std::shared_ptr<unsigned char[]>(memory.release(),
                                            [pool, capacity](unsigned char* bytes) {
                                              Memory owned(bytes);
                                              if (auto alive = pool.lock())
                                                alive->give(std::move(owned), capacity);
                                            });
  }

 private:
  static constexpr size_t kRound = size_t(2) << 20;  // a large page
  // Free buffers kept, at most: as many, and as many bytes.
  static constexpr size_t kKept = 4;
  static constexpr size_t kKeptBytes = size_t(128) << 20;

  void give(Memory memory, size_t capacity) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() < kKept && keptBytes_ + capacity <= kKeptBytes) {
      free_.emplace_back(std::move(memory), capacity);
      keptBytes_ += capacity;
    }
  }

  std::mutex mutex_;
  size_t keptBytes_ = 0;
  std::vector<std::pair<Memory, size_t>> free_;
};

// A large file being handed out: its stream and the MD5 of the bytes read so far.
struct CabinetStreamSource::Streamed {
  plat::FileHandle file;
  TUtils::MD5 md5;
  unsigned char expected[16] = {};
};

CabinetStreamSource::CabinetStreamSource(std::vector<CabinetSourceEntry> entries, Opener opener,
                                         size_t readOnceLimit)
    : entries_(std::move(entries)),
      opener_(std::move(opener)),
      readOnceLimit_(readOnceLimit),
      buffers_(std::make_shared<BufferPool>()) {}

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
  if (bytes_) {
    std::memcpy(dst, bytes_.get() + (entry.size - dataLeft_), n);
    dataLeft_ -= n;
    if (dataLeft_ == 0) bytes_.reset();
    return true;
  }
  std::FILE* file = streamed_->file.get();
  if (std::fread(dst, 1, n, file) != n) return changed(error);
  TUtils::md5Update(&streamed_->md5, dst, static_cast<uint32_t>(n));
  dataLeft_ -= n;
  if (dataLeft_ > 0) return true;
  unsigned char digest[16];
  TUtils::md5Final(digest, &streamed_->md5);
  const bool same =
      std::fgetc(file) == EOF && std::memcmp(digest, streamed_->expected, sizeof digest) == 0;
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
    if (entry.size <= readOnceLimit_) {
      bytes_ = buffers_->take(entry.size);
      if (std::fread(bytes_.get(), 1, entry.size, file.get()) != entry.size ||
          std::fgetc(file.get()) != EOF) {
        bytes_.reset();
        return changed(error);
      }
      if (entry.size < kHashAtOnce) {
        TUtils::md5Digest(bytes_.get(), entry.size, header.md5);
      } else {
        late_.push_back(std::make_unique<Md5Late>(position_ + kMd5Offset, bytes_, entry.size));
      }
      if (entry.size == 0) bytes_.reset();
    } else {
      auto streamed = std::make_unique<Streamed>();
      if (!hashInPieces(file.get(), streamed->expected)) return changed(error);
      std::memcpy(header.md5, streamed->expected, sizeof header.md5);
      // The bytes are read anew, from the start.
      file.reset();
      if (!openEntry(&opened, error)) return false;
      streamed->file.reset(opened);
      TUtils::md5Init(&streamed->md5);
      streamed_ = std::move(streamed);
    }
    dataLeft_ = entry.size;
  }
  storeCabinetFileHeader(header_, header);
  headerLeft_ = sizeof header_;
  return true;
}

#include "actions/payload/SolidStreamWriter.h"

#include <sys/types.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "actions/payload/CommonSolidCompressor.h"
#include "actions/payload/SolidChunk.h"
#include "tutils/ThreadManager.h"

namespace {

// The deflate window: each block of a stripe but the first is primed with this many bytes before
// it.
const size_t kWindow = 32768;
const int kWindowBits = 15;
const int kMemoryLevel = 8;
const size_t kMinBlock = size_t(128) << 10;
const size_t kMaxBlock = size_t(256) << 10;
// A blob is cut into about this many blocks (before the bounds above apply).
const int64_t kBlocksPerBlob = 64;

struct ManagerDeleter {
  void operator()(TUtils::ThreadManager* manager) const { TUtils::deleteThreadManager(manager); }
};

// One block of one stripe: blob bytes [begin, begin + length).
struct Block {
  int stripe = 0;
  int64_t begin = 0;
  size_t length = 0;
  bool first = false;  // the stripe's first block: no dictionary, the zlib header before it
  bool last = false;   // the stripe's last block: the final block, the Adler-32 after it
};

// A block's buffers: its dictionary and bytes (in), and its deflated bytes (out). Neither is
// cleared: every use writes what it reads.
struct Slot {
  std::unique_ptr<unsigned char[]> in;  // kWindow bytes of room for the dictionary, then the block
  size_t dictLength = 0;
  std::unique_ptr<unsigned char[]> out;
  size_t outCapacity = 0;
  size_t outLength = 0;
  uLong adler = 0;
  size_t block = 0;
  unsigned char* data() const { return in.get() + kWindow; }
  // Doubles the room for deflated bytes, keeping those already there.
  void grow() {
    std::unique_ptr<unsigned char[]> larger(new unsigned char[2 * outCapacity]);
    std::memcpy(larger.get(), out.get(), outCapacity);
    out = std::move(larger);
    outCapacity *= 2;
  }
};

// The two bytes of a zlib stream's header for a level (RFC 1950: deflate, 32 KiB window, the
// level's class as zlib writes it, the check bits).
void zlibHeader(int level, unsigned char header[2]) {
  if (level == Z_DEFAULT_COMPRESSION) level = 6;
  const unsigned levelClass = level < 2 ? 0 : (level < 6 ? 1 : (level == 6 ? 2 : 3));
  unsigned word = (Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8 | levelClass << 6;
  word += 31 - word % 31;
  header[0] = static_cast<unsigned char>(word >> 8);
  header[1] = static_cast<unsigned char>(word);
}

class StreamJob : public TUtils::MultiThreaded {
 public:
  StreamJob(std::FILE* file, SolidBlobSource* source, const SolidStreamOptions& options,
            std::vector<SolidChunk>* table, std::vector<Block> blocks, size_t blockSize,
            int64_t headerSize)
      : file_(file),
        source_(source),
        level_(options.level),
        table_(table),
        blocks_(std::move(blocks)),
        blockSize_(blockSize),
        maxSlots_(static_cast<size_t>(2 * options.workers + 4)),
        done_(blocks_.size(), nullptr),
        offset_(headerSize) {
    zlibHeader(level_, zlibHeader_);
  }

  void run(std::atomic<int>*, std::atomic<int>*, int index, int) override {
    try {
      if (index == 0) {
        readBlocks();
      } else {
        compressBlocks();
      }
    } catch (const std::bad_alloc&) {
      fail("out of memory");
    }
  }

  // After the job: true when every block was written, else false with *error.
  bool finished(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_ && nextWrite_ != blocks_.size()) failLocked("the stream was left unfinished");
    if (failed_) *error = error_;
    return !failed_;
  }
  int64_t streamLength() const { return offset_; }

 private:
  void fail(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    failLocked(text);
  }
  void failLocked(const std::string& text) {
    if (!failed_) error_ = text;
    failed_ = true;
    slotFreed_.notify_all();
    workReady_.notify_all();
  }

  // A free slot, a new one while fewer than maxSlots_ exist, or null once the job has failed.
  Slot* takeSlot() {
    std::unique_lock<std::mutex> lock(mutex_);
    slotFreed_.wait(lock, [&] { return failed_ || !free_.empty() || slots_.size() < maxSlots_; });
    if (failed_) return nullptr;
    if (!free_.empty()) {
      Slot* slot = free_.back();
      free_.pop_back();
      return slot;
    }
    auto slot = std::make_unique<Slot>();
    slot->in.reset(new unsigned char[kWindow + blockSize_]);
    // Deflate's worst case for a block is a few bytes per stored block of 64 KiB beyond it.
    slot->outCapacity = blockSize_ + (blockSize_ >> 8) + 256;
    slot->out.reset(new unsigned char[slot->outCapacity]);
    slots_.push_back(std::move(slot));
    return slots_.back().get();
  }

  // Part 0: the blob in block order, each block behind the window of bytes before it, with the
  // block's Adler-32 taken while its bytes are fresh.
  void readBlocks() {
    std::unique_ptr<unsigned char[]> tail(new unsigned char[kWindow]);
    size_t tailLength = 0;
    for (size_t k = 0; k < blocks_.size(); ++k) {
      Slot* slot = takeSlot();
      if (!slot) return;
      const Block& block = blocks_[k];
      slot->block = k;
      slot->dictLength = block.first ? 0 : tailLength;
      unsigned char* data = slot->data();
      std::memcpy(data - slot->dictLength, tail.get() + kWindow - slot->dictLength,
                  slot->dictLength);
      std::string error;
      if (block.length > 0 && !source_->read(data, block.length, &error)) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(slot);
        failLocked(error);
        return;
      }
      slot->adler = adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(block.length));
      tailLength = std::min(kWindow, slot->dictLength + block.length);
      std::memcpy(tail.get() + kWindow - tailLength, data + block.length - tailLength, tailLength);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        work_.push_back(slot);
      }
      workReady_.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    readingDone_ = true;
    workReady_.notify_all();
  }

  // The other parts: blocks from the queue until it is empty and the reading has ended.
  void compressBlocks() {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    const int init =
        deflateInit2(&z, level_, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
      fail("zlib cannot start a stream at level " + std::to_string(level_) + " (error " +
           std::to_string(init) + ")");
      return;
    }
    for (;;) {
      Slot* slot = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        workReady_.wait(lock, [&] { return failed_ || !work_.empty() || readingDone_; });
        if (failed_ || work_.empty()) break;
        slot = work_.front();
        work_.pop_front();
      }
      const int result = compressSlot(&z, slot);
      if (result != Z_OK) {
        fail("zlib failed on stripe " + std::to_string(blocks_[slot->block].stripe) + " (error " +
             std::to_string(result) + ")");
        break;
      }
      finishSlot(slot);
    }
    deflateEnd(&z);
  }

  // Deflates one block as a raw deflate piece ending on a byte boundary (or with the final block).
  int compressSlot(z_stream* z, Slot* slot) {
    const Block& block = blocks_[slot->block];
    int result = deflateReset(z);
    if (result != Z_OK) return result;
    unsigned char* data = slot->data();
    if (slot->dictLength > 0) {
      result =
          deflateSetDictionary(z, data - slot->dictLength, static_cast<uInt>(slot->dictLength));
      if (result != Z_OK) return result;
    }
    z->next_in = data;
    z->avail_in = static_cast<uInt>(block.length);
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t used = 0;
    for (;;) {
      if (used == slot->outCapacity) slot->grow();
      z->next_out = slot->out.get() + used;
      z->avail_out = static_cast<uInt>(slot->outCapacity - used);
      result = deflate(z, flush);
      used = slot->outCapacity - z->avail_out;
      if (result == Z_STREAM_ERROR) return result;
      // A sync flush is complete when it leaves room; a finish when the stream has ended.
      if (block.last ? result == Z_STREAM_END : z->avail_out != 0) break;
    }
    slot->outLength = used;
    return Z_OK;
  }

  // Hands a compressed block to the writing: the part that finds no other one writing writes
  // every finished block due next, in order, and frees their slots.
  void finishSlot(Slot* slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_[slot->block] = slot;
    if (writing_) return;
    writing_ = true;
    while (!failed_ && nextWrite_ < done_.size() && done_[nextWrite_]) {
      Slot* next = done_[nextWrite_];
      done_[nextWrite_] = nullptr;
      lock.unlock();
      std::string error;
      const bool written = writeSlot(next, &error);
      lock.lock();
      free_.push_back(next);
      slotFreed_.notify_one();
      ++nextWrite_;
      if (!written) failLocked(error);
    }
    writing_ = false;
  }

  bool put(const void* bytes, size_t length, std::string* error) {
    if (length > 0 && std::fwrite(bytes, 1, length, file_) != length) {
      *error = "cannot write the stream";
      return false;
    }
    return true;
  }

  // Called by one part at a time (the one that set writing_), in block order.
  bool writeSlot(const Slot* slot, std::string* error) {
    const Block& block = blocks_[slot->block];
    if (block.first) {
      if (!put(zlibHeader_, sizeof zlibHeader_, error)) return false;
      stripeBytes_ = sizeof zlibHeader_;
      stripeAdler_ = adler32(0, nullptr, 0);
    }
    if (!put(slot->out.get(), slot->outLength, error)) return false;
    stripeBytes_ += static_cast<int64_t>(slot->outLength);
    stripeAdler_ = adler32_combine(stripeAdler_, slot->adler, static_cast<z_off_t>(block.length));
    if (block.last) {
      const unsigned char check[4] = {static_cast<unsigned char>(stripeAdler_ >> 24),
                                      static_cast<unsigned char>(stripeAdler_ >> 16),
                                      static_cast<unsigned char>(stripeAdler_ >> 8),
                                      static_cast<unsigned char>(stripeAdler_)};
      if (!put(check, sizeof check, error)) return false;
      stripeBytes_ += sizeof check;
    }
    if (offset_ + stripeBytes_ > std::numeric_limits<int32_t>::max()) {
      *error = "the stream would reach 2 GiB";
      return false;
    }
    if (block.last) {
      SolidChunk& chunk = (*table_)[static_cast<size_t>(block.stripe)];
      chunk.compressedOffset = static_cast<int32_t>(offset_);
      chunk.compressedSize = static_cast<int32_t>(stripeBytes_);
      offset_ += stripeBytes_;
    }
    return true;
  }

  std::FILE* const file_;
  SolidBlobSource* const source_;
  const int level_;
  std::vector<SolidChunk>* const table_;
  const std::vector<Block> blocks_;
  const size_t blockSize_;
  const size_t maxSlots_;
  unsigned char zlibHeader_[2] = {};

  std::mutex mutex_;
  std::condition_variable slotFreed_;
  std::condition_variable workReady_;
  // Guarded by mutex_:
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<Slot*> free_;
  std::deque<Slot*> work_;
  std::vector<Slot*> done_;  // per block: compressed and waiting for its turn to be written
  size_t nextWrite_ = 0;
  bool writing_ = false;
  bool readingDone_ = false;
  bool failed_ = false;
  std::string error_;
  // The writing's own state, used by the part that writes.
  int64_t offset_;
  int64_t stripeBytes_ = 0;
  uLong stripeAdler_ = 0;
};

std::vector<Block> cutBlocks(int64_t blobSize, int stripes, size_t blockSize) {
  std::vector<Block> blocks;
  const int64_t step = static_cast<int64_t>(blockSize);
  for (int i = 0; i < stripes; ++i) {
    const int64_t begin = i * blobSize / stripes;
    const int64_t end = (i + 1) * blobSize / stripes;
    int64_t at = begin;
    do {
      Block block;
      block.stripe = i;
      block.begin = at;
      block.length = static_cast<size_t>(std::min(step, end - at));
      block.first = at == begin;
      block.last = at + step >= end;
      blocks.push_back(block);
      at += step;
    } while (at < end);
  }
  return blocks;
}

bool writeAt(std::FILE* file, off_t position, const std::vector<unsigned char>& bytes) {
  return ::fseeko(file, position, SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The magic, type, version, count and table of a stream.
std::vector<unsigned char> streamHeader(const std::vector<SolidChunk>& table) {
  const int n = static_cast<int>(table.size());
  std::vector<unsigned char> bytes(static_cast<size_t>(kSolidHeaderSize + kSolidChunkSize * n));
  std::memcpy(bytes.data(), kSolidMagic, kSolidMagicSize);
  storeLe32(bytes.data() + 8, static_cast<uint32_t>(kSolidTypeZlib));
  storeLe32(bytes.data() + 12, kSolidVersion);
  storeLe32(bytes.data() + 16, static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    storeSolidChunk(bytes.data() + kSolidHeaderSize + kSolidChunkSize * i,
                    table[static_cast<size_t>(i)]);
  }
  return bytes;
}

}  // namespace

size_t solidStreamBlockSize(int64_t blobSize) {
  const int64_t wanted = (std::max<int64_t>(blobSize, 0) / kBlocksPerBlob + 4095) & ~int64_t(4095);
  return static_cast<size_t>(std::clamp<int64_t>(wanted, kMinBlock, kMaxBlock));
}

bool writeSolidStream(std::FILE* file, int64_t blobSize, SolidBlobSource* source,
                      const SolidStreamOptions& options, std::string* error) {
  if (options.stripes < kSolidMinStripes || options.stripes > kSolidMaxStripes) {
    *error = "the stripe count must be 1 to 256";
    return false;
  }
  if (options.level < Z_DEFAULT_COMPRESSION || options.level > Z_BEST_COMPRESSION) {
    *error = "the level must be -1 to 9";
    return false;
  }
  if (options.workers < 1 || options.workers > kSolidMaxWorkers) {
    *error = "the worker count must be 1 to " + std::to_string(kSolidMaxWorkers);
    return false;
  }
  if (blobSize < 0 || blobSize > CommonSolidCompressor::kBlobMaxCapacity) {
    *error = "the cabinet would pass the largest size a stream holds (1 GiB)";
    return false;
  }
  const int n = options.stripes;
  std::vector<SolidChunk> table;
  for (int i = 0; i < n; ++i) {
    const int64_t begin = i * blobSize / n;
    const int64_t end = (i + 1) * blobSize / n;
    table.push_back({static_cast<int32_t>(begin), static_cast<int32_t>(end - begin), -1, -1});
  }
  const off_t base = ::ftello(file);
  const std::vector<unsigned char> placeholder = streamHeader(table);
  if (base < 0 || !writeAt(file, base, placeholder)) {
    *error = "cannot write the stream";
    return false;
  }

  const size_t blockSize = solidStreamBlockSize(blobSize);
  std::vector<Block> blocks = cutBlocks(blobSize, n, blockSize);
  SolidStreamOptions used = options;
  used.workers = static_cast<int>(std::min(blocks.size(), static_cast<size_t>(options.workers)));
  StreamJob job(file, source, used, &table, std::move(blocks), blockSize,
                static_cast<int64_t>(placeholder.size()));
  {
    std::unique_ptr<TUtils::ThreadManager, ManagerDeleter> manager(TUtils::newThreadManager());
    if (!manager) {
      *error = "no thread manager";
      return false;
    }
    manager->runJob(used.workers + 1, &job, nullptr, false);
  }
  if (!job.finished(error)) return false;
  if (!writeAt(file, base, streamHeader(table)) ||
      ::fseeko(file, base + static_cast<off_t>(job.streamLength()), SEEK_SET) != 0) {
    *error = "cannot write the stream";
    return false;
  }
  return true;
}

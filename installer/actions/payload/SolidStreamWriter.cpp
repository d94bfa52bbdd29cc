#include "actions/payload/SolidStreamWriter.h"

#include <sys/types.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "actions/payload/CommonSolidCompressor.h"
#include "actions/payload/FastAdler32.h"
#include "actions/payload/SolidChunk.h"
#include "plat/LargeBlock.h"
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
// Blocks of a quarter of the size at each edge of the blob (cutBlocks).
const int64_t kEdgeBlocks = 16;

// The job's buffers (block inputs and outputs, the workers' deflate state) lie in one block aligned
// to large pages and advised to use them: a fresh small page costs a fault on first touch, and
// a small input would otherwise spend much of its time taking them.
const size_t kLargePage = size_t(2) << 20;
// The room of one worker's deflate state (about 270 KiB at memory level 8).
const size_t kDeflateRoom = size_t(384) << 10;

class JobMemory {
 public:
  explicit JobMemory(size_t bytes) : bytes_((bytes + kLargePage - 1) / kLargePage * kLargePage) {
    block_ = static_cast<unsigned char*>(::operator new[](bytes_, std::align_val_t(kLargePage)));
    plat::adviseLargeBlock(block_, bytes_);
  }
  ~JobMemory() { ::operator delete[](block_, std::align_val_t(kLargePage)); }
  JobMemory(const JobMemory&) = delete;
  JobMemory& operator=(const JobMemory&) = delete;
  unsigned char* at(size_t offset) const { return block_ + offset; }

 private:
  const size_t bytes_;
  unsigned char* block_ = nullptr;
};

// One worker's room for its deflate state, handed to zlib; anything beyond it comes from malloc.
struct DeflateRoom {
  unsigned char* begin = nullptr;
  unsigned char* next = nullptr;
  unsigned char* end = nullptr;
};

voidpf deflateAlloc(voidpf opaque, uInt items, uInt size) {
  DeflateRoom* room = static_cast<DeflateRoom*>(opaque);
  const size_t bytes = static_cast<size_t>(items) * size;
  const size_t rounded = (bytes + 63) & ~size_t(63);
  if (rounded <= static_cast<size_t>(room->end - room->next)) {
    void* memory = room->next;
    room->next += rounded;
    return memory;
  }
  return std::malloc(bytes);
}

void deflateFree(voidpf opaque, voidpf memory) {
  const DeflateRoom* room = static_cast<const DeflateRoom*>(opaque);
  const unsigned char* p = static_cast<const unsigned char*>(memory);
  if (p < room->begin || p >= room->end) std::free(memory);
}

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

// A block's input: its dictionary and bytes, held from its reading until it is compressed. Not
// cleared: every use writes what it reads.
struct Slot {
  unsigned char* in = nullptr;  // kWindow bytes of room for the dictionary, then the block
  size_t dictLength = 0;
  size_t block = 0;
  int waiting = 0;          // late bytes in the block or its window not computed yet
  bool adlerTaken = false;  // the reading part took the Adler-32 of the block's bytes
  uLong adler = 0;
  unsigned char* data() const { return in + kWindow; }
};

// A block's deflated bytes and the Adler-32 of its bytes, held until the block's turn to be
// written. Not cleared either.
struct Output {
  unsigned char* out = nullptr;
  size_t capacity = 0;
  size_t length = 0;
  uLong adler = 0;
  size_t block = 0;
  std::unique_ptr<unsigned char[]> grown;  // the room once it outgrew its place in the job's block
  // Doubles the room for deflated bytes, keeping those already there.
  void grow() {
    std::unique_ptr<unsigned char[]> larger(new unsigned char[2 * capacity]);
    std::memcpy(larger.get(), out, capacity);
    grown = std::move(larger);
    out = grown.get();
    capacity *= 2;
  }
};

// Late bytes of the source, and the blocks waiting for them.
struct Late {
  explicit Late(std::unique_ptr<SolidLateBytes> late) : bytes(std::move(late)) {}
  int64_t end() const { return bytes->at + static_cast<int64_t>(bytes->bytes.size()); }
  std::unique_ptr<SolidLateBytes> bytes;
  bool ready = false;
  std::vector<Slot*> waiters;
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
        workers_(static_cast<size_t>(options.workers)),
        maxSlots_(static_cast<size_t>(2 * options.workers + 4)),
        // Bytes that late bytes wait for lie in at most this many blocks from the one holding
        // them: the reach's worth, two partial blocks per stripe it crosses, the smaller blocks
        // at the blob's edges.
        maxAhead_(
            std::min(blocks_.size(), std::max(static_cast<size_t>(8 * options.workers + 16),
                                              static_cast<size_t>(kSolidLateReach) / blockSize +
                                                  2 * static_cast<size_t>(options.stripes) + 2 +
                                                  static_cast<size_t>(2 * kEdgeBlocks)))),
        slotBytes_(kWindow + blockSize),
        // Deflate's worst case for a block is a few bytes per stored block of 64 KiB beyond it.
        outputBytes_((blockSize + (blockSize >> 8) + 256 + 63) & ~size_t(63)),
        memory_(maxSlots_ * slotBytes_ + maxAhead_ * outputBytes_ +
                static_cast<size_t>(options.workers) * kDeflateRoom),
        done_(blocks_.size(), nullptr),
        offset_(headerSize) {
    zlibHeader(level_, zlibHeader_);
  }

  void run(std::atomic<int>*, std::atomic<int>*, int index, int) override {
    try {
      if (index == 0) {
        readBlocks();
      } else {
        compressBlocks(index - 1);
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

  // A free slot for block k (a new one while fewer than maxSlots_ exist), once block k is fewer
  // than maxAhead_ blocks past the next one to write; null once the job has failed. Slots come
  // back when their blocks are compressed, so that a block that takes long, or waits for late
  // bytes, holds up the writing but neither the reading nor the compressing. While it waits, the
  // reading part computes late bytes.
  Slot* takeSlot(size_t k) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (failed_) return nullptr;
      if ((!free_.empty() || slots_.size() < maxSlots_) && k < nextWrite_ + maxAhead_) break;
      if (lateWork_.empty()) {
        slotFreed_.wait(lock);
        continue;
      }
      Late* late = lateWork_.front();
      lateWork_.pop_front();
      ++lateRunning_;
      lock.unlock();
      computeLate(late);
      lock.lock();
    }
    if (!free_.empty()) {
      Slot* slot = free_.back();
      free_.pop_back();
      return slot;
    }
    auto slot = std::make_unique<Slot>();
    slot->in = memory_.at(slots_.size() * slotBytes_);
    slots_.push_back(std::move(slot));
    return slots_.back().get();
  }

  // Room for a block's deflated bytes: a free one, or a new one (fewer than maxAhead_ are ever in
  // use: each holds a block between the next one to write and the reading). They lie in the
  // job's block, whose pages are touched only as far as outputs are taken.
  Output* takeOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!freeOutputs_.empty()) {
      Output* output = freeOutputs_.back();
      freeOutputs_.pop_back();
      return output;
    }
    auto output = std::make_unique<Output>();
    output->capacity = outputBytes_;
    if (outputs_.size() < maxAhead_) {
      output->out = memory_.at(maxSlots_ * slotBytes_ + outputs_.size() * outputBytes_);
    } else {
      output->grown.reset(new unsigned char[outputBytes_]);
      output->out = output->grown.get();
    }
    outputs_.push_back(std::move(output));
    return outputs_.back().get();
  }

  // Part 0: the blob in block order, each block behind the window of bytes before it, and the late
  // bytes the source announces on the way; those the reading resolves are computed here as soon
  // as it has gone far enough.
  void readBlocks() {
    std::unique_ptr<unsigned char[]> tail(new unsigned char[kWindow]);
    size_t tailLength = 0;
    std::deque<Late*> resolving;  // late bytes waiting for the reading, in blob order
    for (size_t k = 0; k < blocks_.size(); ++k) {
      Slot* slot = takeSlot(k);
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
      tailLength = std::min(kWindow, slot->dictLength + block.length);
      std::memcpy(tail.get() + kWindow - tailLength, data + block.length - tailLength, tailLength);
      std::vector<std::unique_ptr<SolidLateBytes>> lates = source_->takeLateBytes();
      for (const auto& late : lates) {
        if (late->resolvedAt != 0 &&
            (late->resolvedAt <= late->at || late->resolvedAt - late->at > kSolidLateReach)) {
          fail("late bytes are resolved too far from where they lie");
          return;
        }
      }
      bool queued = false;
      bool takeAdler = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& late : lates) {
          const bool byReading = late->resolvedAt != 0;
          active_.push_back(std::make_unique<Late>(std::move(late)));
          if (byReading) {
            resolving.push_back(active_.back().get());
          } else {
            lateWork_.push_back(active_.back().get());
          }
        }
        // With every worker busy and more queued, the reading has time to spare: it takes the
        // block's Adler-32 itself, unless late bytes are still to come into the block's bytes.
        takeAdler = work_.size() >= workers_ && !lateInBytesLocked(block);
      }
      slot->adlerTaken = takeAdler;
      if (takeAdler) {
        slot->adler = fastAdler32(1, data, block.length);
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queued = queueLocked(slot);
      }
      if (!lates.empty()) {
        workReady_.notify_all();
      } else if (queued) {
        workReady_.notify_one();
      }
      // The late bytes this read resolved; at most one may wait for more reads, so that the blocks
      // waiting for them never take every slot.
      const int64_t position = block.begin + static_cast<int64_t>(block.length);
      while (!resolving.empty() && resolving.front()->bytes->resolvedAt <= position) {
        Late* late = resolving.front();
        resolving.pop_front();
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++lateRunning_;
        }
        if (!computeLate(late)) return;
      }
      if (resolving.size() > 1) {
        fail("late bytes wait for the reading while earlier ones still do");
        return;
      }
    }
    if (!resolving.empty()) {
      fail("late bytes wait for bytes beyond the blob");
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    readingDone_ = true;
    workReady_.notify_all();
  }

  // The window of a block: its dictionary and its bytes, as blob offsets [first, second).
  std::pair<int64_t, int64_t> windowOf(const Slot* slot) const {
    const Block& block = blocks_[slot->block];
    return {block.begin - static_cast<int64_t>(slot->dictLength),
            block.begin + static_cast<int64_t>(block.length)};
  }

  // Copies the computed bytes of late into the part of slot's window they cover.
  void patch(Slot* slot, const Late& late) const {
    const auto window = windowOf(slot);
    const int64_t from = std::max(window.first, late.bytes->at);
    const int64_t to = std::min(window.second, late.end());
    if (from >= to) return;
    std::memcpy(slot->data() + (from - blocks_[slot->block].begin),
                late.bytes->bytes.data() + (from - late.bytes->at), static_cast<size_t>(to - from));
  }

  // True when late bytes lie in the block's own bytes (not only in its window).
  bool lateInBytesLocked(const Block& block) const {
    const int64_t end = block.begin + static_cast<int64_t>(block.length);
    for (const auto& late : active_) {
      if (late->end() > block.begin && late->bytes->at < end) return true;
    }
    return false;
  }

  // A block just read: the late bytes already computed are copied in, the block waits for the
  // others; true when it is queued for compressing now. Late bytes that end before its window
  // concern no later block either and are dropped once computed.
  bool queueLocked(Slot* slot) {
    const auto window = windowOf(slot);
    while (!active_.empty() && active_.front()->ready && active_.front()->end() <= window.first) {
      active_.pop_front();
    }
    for (const auto& late : active_) {
      if (late->end() <= window.first || late->bytes->at >= window.second) continue;
      if (late->ready) {
        patch(slot, *late);
      } else {
        late->waiters.push_back(slot);
        ++slot->waiting;
      }
    }
    if (slot->waiting > 0) return false;
    work_.push_back(slot);
    return true;
  }

  // Computes late bytes and queues the blocks that waited only for them: false on failure.
  bool computeLate(Late* late) {
    std::string error;
    const bool computed = late->bytes->compute(&error);
    std::lock_guard<std::mutex> lock(mutex_);
    --lateRunning_;
    if (!computed) {
      failLocked(error);
      return false;
    }
    late->ready = true;
    // Blocks that waited hold up the writing: they go before those queued since.
    for (auto it = late->waiters.rbegin(); it != late->waiters.rend(); ++it) {
      Slot* slot = *it;
      patch(slot, *late);
      if (--slot->waiting == 0) work_.push_front(slot);
    }
    late->waiters.clear();
    workReady_.notify_all();
    return true;
  }

  // The other parts: blocks from the queue, and once the reading has ended the late bytes left,
  // until both are empty, the reading has ended and no late bytes are being computed. (The
  // reading part computes late bytes whenever it waits, which keeps them off the compressing.)
  void compressBlocks(int worker) {
    DeflateRoom room;
    room.begin = room.next = memory_.at(maxSlots_ * slotBytes_ + maxAhead_ * outputBytes_ +
                                        static_cast<size_t>(worker) * kDeflateRoom);
    room.end = room.begin + kDeflateRoom;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    z.zalloc = deflateAlloc;
    z.zfree = deflateFree;
    z.opaque = &room;
    const int init =
        deflateInit2(&z, level_, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
      fail("zlib cannot start a stream at level " + std::to_string(level_) + " (error " +
           std::to_string(init) + ")");
      return;
    }
    for (;;) {
      Slot* slot = nullptr;
      Late* late = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        workReady_.wait(lock, [&] {
          return failed_ || !work_.empty() ||
                 (readingDone_ && (!lateWork_.empty() || lateRunning_ == 0));
        });
        if (failed_) break;
        if (!work_.empty()) {
          slot = work_.front();
          work_.pop_front();
        } else if (readingDone_ && !lateWork_.empty()) {
          late = lateWork_.front();
          lateWork_.pop_front();
          ++lateRunning_;
        } else {
          break;
        }
      }
      if (late) {
        if (!computeLate(late)) break;
        continue;
      }
      Output* output = takeOutput();
      const int result = compressSlot(&z, slot, output);
      if (result != Z_OK) {
        fail("zlib failed on stripe " + std::to_string(blocks_[slot->block].stripe) + " (error " +
             std::to_string(result) + ")");
        break;
      }
      finishBlock(slot, output);
    }
    deflateEnd(&z);
  }

  // Deflates one block as a raw deflate piece ending on a byte boundary (or with the final block).
  int compressSlot(z_stream* z, const Slot* slot, Output* output) {
    const Block& block = blocks_[slot->block];
    unsigned char* data = slot->data();
    output->block = slot->block;
    output->adler = slot->adlerTaken ? slot->adler : fastAdler32(1, data, block.length);
    int result = deflateReset(z);
    if (result != Z_OK) return result;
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
      if (used == output->capacity) output->grow();
      z->next_out = output->out + used;
      z->avail_out = static_cast<uInt>(output->capacity - used);
      result = deflate(z, flush);
      used = output->capacity - z->avail_out;
      if (result == Z_STREAM_ERROR) return result;
      // A sync flush is complete when it leaves room; a finish when the stream has ended.
      if (block.last ? result == Z_STREAM_END : z->avail_out != 0) break;
    }
    output->length = used;
    return Z_OK;
  }

  // Frees a compressed block's slot and hands its output to the writing: the part that finds no
  // other one writing writes every finished block due next, in order, and frees their outputs.
  void finishBlock(Slot* slot, Output* output) {
    std::unique_lock<std::mutex> lock(mutex_);
    free_.push_back(slot);
    slotFreed_.notify_one();
    done_[output->block] = output;
    if (writing_) return;
    writing_ = true;
    while (!failed_ && nextWrite_ < done_.size() && done_[nextWrite_]) {
      Output* next = done_[nextWrite_];
      done_[nextWrite_] = nullptr;
      lock.unlock();
      std::string error;
      const bool written = writeOutput(next, &error);
      lock.lock();
      freeOutputs_.push_back(next);
      ++nextWrite_;
      slotFreed_.notify_one();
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
  bool writeOutput(const Output* output, std::string* error) {
    const Block& block = blocks_[output->block];
    if (block.first) {
      if (!put(zlibHeader_, sizeof zlibHeader_, error)) return false;
      stripeBytes_ = sizeof zlibHeader_;
      stripeAdler_ = adler32(0, nullptr, 0);
    }
    if (!put(output->out, output->length, error)) return false;
    stripeBytes_ += static_cast<int64_t>(output->length);
    stripeAdler_ = adler32_combine(stripeAdler_, output->adler, static_cast<z_off_t>(block.length));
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
  const size_t workers_;
  const size_t maxSlots_;
  const size_t maxAhead_;  // blocks read past the next one to write, at most
  const size_t slotBytes_;
  const size_t outputBytes_;
  const JobMemory memory_;  // slots, then outputs, then each worker's deflate room
  unsigned char zlibHeader_[2] = {};

  std::mutex mutex_;
  std::condition_variable slotFreed_;
  std::condition_variable workReady_;
  // Guarded by mutex_:
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<Slot*> free_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<Output*> freeOutputs_;
  std::deque<Slot*> work_;
  std::deque<std::unique_ptr<Late>> active_;  // late bytes that may lie in blocks still to read
  std::deque<Late*> lateWork_;                // late bytes to compute
  int lateRunning_ = 0;                       // late bytes being computed
  std::vector<Output*> done_;  // per block: compressed and waiting for its turn to be written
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

// Blocks of blockSize, but for the blob's first and last kEdgeBlocks quarter blocks: the workers
// start sooner, since the first blocks are read sooner, and end closer together, since the last
// blocks take less time. The cut depends only on the blob's size and the stripe count.
std::vector<Block> cutBlocks(int64_t blobSize, int stripes, size_t blockSize) {
  std::vector<Block> blocks;
  const int64_t step = static_cast<int64_t>(blockSize);
  const int64_t edge = kEdgeBlocks * (step / 4);
  for (int i = 0; i < stripes; ++i) {
    const int64_t begin = i * blobSize / stripes;
    const int64_t end = (i + 1) * blobSize / stripes;
    const int64_t headEnd = i == 0 ? std::min(end, begin + edge) : begin;
    const int64_t tailBegin = i == stripes - 1 ? std::max(headEnd, end - edge) : end;
    int64_t at = begin;
    do {
      const int64_t stop = at < headEnd ? headEnd : (at < tailBegin ? tailBegin : end);
      const int64_t length = std::min(at < headEnd || at >= tailBegin ? step / 4 : step, stop - at);
      Block block;
      block.stripe = i;
      block.begin = at;
      block.length = static_cast<size_t>(length);
      block.first = at == begin;
      block.last = at + length >= end;
      blocks.push_back(block);
      at += length;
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

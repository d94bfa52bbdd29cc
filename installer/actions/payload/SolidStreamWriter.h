// Writes "SolidHD" stripe streams (SolidChunk.h) straight into a file, for the packing tool: the
// blob is read once, in order, from a SolidBlobSource and is never held whole; each stripe is cut
// into blocks that a pool of workers compress at the same time, so that the work spreads evenly
// over any number of workers whatever the stripe count and content, and reading the blob overlaps
// compressing and writing it.
//
// The layout is that of ZlibSolidCompressor: stripe i covers [i·S/n, (i+1)·S/n) of a blob of S
// bytes, the stripes follow the table back to back in table order, and each is one complete zlib
// stream (RFC 1950) at the given level (window 32 KiB, default memory level and strategy). Within a
// stripe, each block is deflated with the 32 KiB before it as its dictionary and ends on a byte
// boundary with a sync flush, the stripe's last block with the final block; the stripe's Adler-32
// is combined from its blocks'. The compressed bytes therefore differ from those of one compress2
// call over the stripe, but they inflate to the same bytes, and they depend only on the blob, the
// stripe count and the level, never on the number of workers.
//
// A source may hand out some bytes late (SolidLateBytes): placeholders first, and a task that one
// of the job's threads runs to compute the real ones, or that the reading runs once it has gone
// far enough; the blocks holding them, or holding them in their window, wait for that task, and
// every other block goes on meanwhile (the writing waits for them; the reading goes on up to
// kSolidLateReach past them).
//
// Threads: writeSolidStream runs one job on the utility library's thread pool: part 0 reads the
// source in blob order into a bounded set of block buffers and computes late bytes while it waits
// for a free one, the other parts compress blocks (and compute the late bytes left once the
// reading has ended), and whichever part finishes the next block due in the file writes it and
// every finished block after it. A block's buffer is free again once it is compressed; its output
// waits for its turn, at most a bounded number of blocks ahead of the writing. The source is
// called from the reading part only, a late task from one part; the file is written by one part
// at a time. writeSolidStream returns once every part has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// How far past late bytes the reading may have to go before they are resolved (SolidLateBytes).
const int64_t kSolidLateReach = int64_t(64) << 20;

// Bytes of the blob at [at, at + bytes.size()) that are known only after some work: the source
// hands out placeholders for them, and compute() fills `bytes` in, once.
//
// With resolvedAt 0, compute() does the work and may run at once, on any of the job's threads.
// Otherwise the reading itself resolves them (a digest of the bytes that follow, say): compute()
// runs on the reading thread once the source has handed out every byte before resolvedAt, which
// lies after `at` and at most kSolidLateReach past it. Such bytes are resolved one after the
// other: once a read has been handed out, at most one of them may still wait for later reads.
class SolidLateBytes {
 public:
  SolidLateBytes(int64_t at, size_t length, int64_t resolvedAt = 0)
      : at(at), resolvedAt(resolvedAt), bytes(length) {}
  virtual ~SolidLateBytes() = default;
  // Fills `bytes`: true, or false with *error.
  virtual bool compute(std::string* error) = 0;

  const int64_t at;
  const int64_t resolvedAt;
  std::vector<unsigned char> bytes;
};

// The bytes of the blob, handed out in order.
class SolidBlobSource {
 public:
  virtual ~SolidBlobSource() = default;
  // Writes the next `length` bytes of the blob to dst: true, or false with *error.
  virtual bool read(unsigned char* dst, size_t length, std::string* error) = 0;
  // The late bytes announced since the last call, in blob order; each lies at or after the first
  // byte of the last read. None by default.
  virtual std::vector<std::unique_ptr<SolidLateBytes>> takeLateBytes() { return {}; }
};

struct SolidStreamOptions {
  int stripes = 8;  // 1 to 256
  int level = 6;    // zlib level, -1 to 9
  int workers = 1;  // compressing workers, 1 to kSolidMaxWorkers
};

// The most compressing workers one stream takes.
const int kSolidMaxWorkers = 256;

// Writes the stream of a blob of blobSize bytes, read from source, at the file's current position,
// and leaves the position at the stream's end. True, or false with *error: a stripe count, level or
// worker count out of range, a blob beyond 1 GiB (the largest a stream holds), a stream that would
// reach 2 GiB, a failure of the source, of zlib or of a write. The bytes written after a failure
// are no valid stream.
bool writeSolidStream(std::FILE* file, int64_t blobSize, SolidBlobSource* source,
                      const SolidStreamOptions& options, std::string* error);

// The bytes of the blocks a blob of blobSize bytes is cut into within each stripe: 128 KiB, growing
// with the blob from 8 MiB on up to 256 KiB (small enough for the blocks in flight to stay in the
// processors' caches, large enough for the window primed before each to cost little). The first
// and the last 16 blocks of the blob are a quarter of that, so that the workers start and end
// together.
size_t solidStreamBlockSize(int64_t blobSize);

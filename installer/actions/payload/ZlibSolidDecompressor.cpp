/*
 * Turns a stripe stream back into its blob. decompress checks the header, then each table entry,
 * then the entries against one another, and only then allocates the output and hands each stripe
 * to decompressChunk. Each step relies on the ones before it: the conflict test needs sizes that
 * are not negative, and the size comparison needs stripes that do not overlap. Every failure is
 * returned as a code, and the caller's outputs are set only after the last stripe has inflated.
 */
#include "actions/payload/ZlibSolidDecompressor.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdarg>
#include <limits>
#include <new>
#include <vector>

#include "actions/payload/SolidChunk.h"
#include "plat/LargeBlock.h"
#include "tutils/PConsole.h"

namespace {

// The conflict test of two ranges [p, p + m) and [q, q + k): plain overlap for positive lengths;
// a range of length 0 also conflicts with a range that contains its position or ends exactly
// there.
bool rangesConflict(int64_t p, int64_t m, int64_t q, int64_t k) {
  // The clauses ask whether either range starts or ends inside the other. [0, 5) and [5, 8) only
  // touch and pass, while [0, 5) and an empty range at 5 conflict through the last clause.
  return (p >= q && p < q + k) || (q < p + m && q + k >= p + m) || (q >= p && q < p + m) ||
         (p < q + k && p + m >= q + k);
}

// The parameters are 64 bits wide, so adding a 32-bit offset and size cannot overflow in the test.
bool stripesConflict(const SolidChunk& a, const SolidChunk& b) {
  return rangesConflict(a.compressedOffset, a.compressedSize, b.compressedOffset,
                        b.compressedSize) ||
         rangesConflict(a.uncompressedOffset, a.uncompressedSize, b.uncompressedOffset,
                        b.uncompressedSize);
}

}  // namespace

void ZlibSolidDecompressor::log(const char* format, ...) const {
  // Without a sink the line is dropped, so callers need no test of their own.
  if (!log_) return;
  va_list args;
  va_start(args, format);
  log_->logLineV(format, args);
  va_end(args);
}

int ZlibSolidDecompressor::decompress(const unsigned char* data, int32_t length,
                                      std::unique_ptr<unsigned char[]>* out, int32_t* outLength) {
  // This must come before the loads below, which read fixed places in the header; the magic and
  // the type are not looked at here.
  if (!data || length < kSolidHeaderSize) return kSolidShortData;
  const uint32_t version = loadLe32(data + 12);
  const int32_t n = static_cast<int32_t>(loadLe32(data + 16));
  if (version != kSolidVersion || n < kSolidMinStripes || n > kSolidMaxStripes) {
    return kSolidBadHeader;
  }
  // The count is already bounded, so the table's size is small enough to compute before any entry
  // is read.
  const int64_t headerSize = kSolidHeaderSize + static_cast<int64_t>(kSolidChunkSize) * n;
  if (length < headerSize) return kSolidShortData;

  std::vector<SolidChunk> table;
  table.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    table.push_back(loadSolidChunk(data + kSolidHeaderSize + kSolidChunkSize * i));
    if (table.back().uncompressedSize < 0 || table.back().compressedSize < 0) {
      log("ERROR: Decompressor: Negative size (corrupted header - %d)", i);
      return kSolidBadHeader;
    }
  }

  for (int i = 0; i < n; ++i) {
    const SolidChunk& chunk = table[static_cast<size_t>(i)];
    // Besides keeping stripes out of the table, this rules out negative compressed offsets, which
    // the loop below adds to data.
    if (chunk.compressedOffset < headerSize) {
      log("ERROR: Decompressor: Compressed offset is less than total header size (corrupted "
          "header - %d)",
          i);
      return kSolidOffsetInHeader;
    }
    if (chunk.uncompressedOffset < 0) {
      log("ERROR: Decompressor: Uncompressed offset is negative (corrupted header - %d)", i);
      return kSolidNegativeOffset;
    }
    // Starting at i + 1 tests each pair once, which is enough because the conflict test is
    // symmetric.
    for (int j = i + 1; j < n; ++j) {
      if (stripesConflict(chunk, table[static_cast<size_t>(j)])) {
        log("ERROR: Decompressor: Overlapping offset/size ranges (corrupted header - %d %d)", i, j);
        return kSolidOverlap;
      }
    }
  }

  int64_t total = 0;
  int64_t sum = 0;
  for (const SolidChunk& chunk : table) {
    const int64_t end = static_cast<int64_t>(chunk.uncompressedOffset) + chunk.uncompressedSize;
    if (end > total) total = end;
    sum += chunk.uncompressedSize;
  }
  // With no overlap and no negative offset, the sum equals the furthest end only when there is no
  // gap. Stripes [0, 4) and [6, 10) sum to 8 but end at 10, so they are refused.
  if (sum != total) {
    log("ERROR: Decompressor: Accounted size (%lld) differs from uncompressed size (%lld) as "
        "reporterd (corrupted header)",
        static_cast<long long>(sum), static_cast<long long>(total));
    return kSolidSizeMismatch;
  }

  log("Decompressor: Allocating memory for uncompressed cabinet (%lld B)",
      static_cast<long long>(total));
  std::unique_ptr<unsigned char[]> output;
  // Lengths are handed out as int32_t, so a larger total is refused before anything is allocated.
  if (total > std::numeric_limits<int32_t>::max()) {
    log("ERROR: Decompressor: Failed to allocate memory for the uncompressed cabinet (%s)",
        "sizes of 2 GiB and more are not supported");
    return kSolidNoMemory;
  }
  try {
    output.reset(new unsigned char[static_cast<size_t>(total)]);
    plat::adviseLargeBlock(output.get(), static_cast<size_t>(total));
  } catch (const std::bad_alloc& error) {
    log("ERROR: Decompressor: Failed to allocate memory for the uncompressed cabinet (%s)",
        error.what());
    return kSolidNoMemory;
  }

  log("Decompressor: Starting decompression ... (%d chunks)", n);
  for (int j = 0; j < n; ++j) {
    const SolidChunk& chunk = table[static_cast<size_t>(j)];
    // The data's end is tested stripe by stripe, so earlier stripes may already have been inflated
    // and reported when a later one fails. With 100 bytes of data, offset 100 passes here, but a
    // size of 1 then fails the read test.
    if (chunk.compressedOffset > length) {
      log("ERROR: Decompressor (chunk %d): Seeking compressed offset failed (Error: %d)", j,
          kSolidSeekError);
      return kSolidSeekFailed;
    }
    if (static_cast<int64_t>(chunk.compressedOffset) + chunk.compressedSize > length) {
      log("ERROR: Decompressor (chunk %d): Reading compressed data failed (Error: %d)", j,
          kSolidReadError);
      return kSolidReadFailed;
    }
    // The capacity is exactly the stripe's place, so a stream that inflates to more gives an error
    // instead of running into its neighbour.
    int32_t inflated = chunk.uncompressedSize;
    const int error = decompressChunk(output.get() + chunk.uncompressedOffset, &inflated,
                                      data + chunk.compressedOffset, chunk.compressedSize);
    // The length is compared as well because a stream that ends early returns 0.
    if (error != 0 || inflated != chunk.uncompressedSize) {
      if (const char* text = errorText(error)) {
        log("ERROR: Decompressor (chunk %d): Uncompressing data failed (size: %d B; msg: %s)", j,
            chunk.compressedSize, text);
      } else {
        log("ERROR: Decompressor (chunk %d): Uncompressing data failed (size: %d B; err: %d)", j,
            chunk.compressedSize, error);
      }
      return kSolidInflateFailed;
    }
    // The stripes never share compressed bytes: these are not read again.
    if (stripeDone_) stripeDone_(chunk.compressedOffset, chunk.compressedSize);
    // Reports follow table order, which need not be output order, and the block still belongs to
    // this method during the call.
    if (inflated_) inflated_(output.get(), total, chunk.uncompressedOffset, chunk.uncompressedSize);
  }
  // Moving the block out only now means that any earlier return frees it and leaves out and
  // outLength as they were.
  if (out) *out = std::move(output);
  if (outLength) *outLength = static_cast<int32_t>(total);
  return 0;
}

// Each stripe is one whole zlib stream held in memory, the case libdeflate inflates at two to three
// times zlib's speed. Its results are given as zlib's codes, which the stream's messages name: data
// that ends before the output is full inflates (0) to fewer bytes, which the caller refuses.
int ZlibSolidDecompressor::decompressChunk(unsigned char* dst, int32_t* dstLength,
                                           const unsigned char* src, int32_t srcLength) {
  // One inflater serves all stripes of this object, so calls on the same object must not run at
  // the same time.
  if (!inflater_) inflater_.reset(libdeflate_alloc_decompressor());
  if (!inflater_) return Z_MEM_ERROR;
  size_t inflated = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress(inflater_.get(), src, static_cast<size_t>(srcLength), dst,
                                 static_cast<size_t>(*dstLength), &inflated);
  switch (result) {
    case LIBDEFLATE_SUCCESS:
    // In both cases the data was decoded without error, and inflated says how many bytes it made.
    case LIBDEFLATE_SHORT_OUTPUT:
      *dstLength = static_cast<int32_t>(inflated);
      return Z_OK;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      // *dstLength still holds the capacity here; decompress tests the error first and does not
      // use it.
      return Z_BUF_ERROR;
    default:
      *dstLength = 0;
      return Z_DATA_ERROR;
  }
}

// Memory from libdeflate must go back through its own function, not through delete.
void ZlibSolidDecompressor::FreeInflater::operator()(libdeflate_decompressor* d) const {
  libdeflate_free_decompressor(d);
}

const char* ZlibSolidDecompressor::errorText(int code) {
  switch (code) {
    case Z_BUF_ERROR:
      return "output buffer is not big enough";
    case Z_MEM_ERROR:
      return "insufficient memory";
    case Z_DATA_ERROR:
      return "corrupted compressed data";
    default:
      // This also serves code 0, which decompress passes for a stripe that came out short.
      return "unknown error";
  }
}

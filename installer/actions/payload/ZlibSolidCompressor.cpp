/*
 * Joins the compressed stripes into one stream. The base class fills the table and the output
 * slots; one pass over the table then fixes the compressed offsets and with them the stream's
 * size, and a second pass writes the entries and copies the stripes. The pool's workers call
 * compressStripe, so it works on its arguments and locals and only reads level_.
 */
#include "actions/payload/ZlibSolidCompressor.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "plat/LargeBlock.h"

int ZlibSolidCompressor::compress(std::unique_ptr<unsigned char[]>* out, int32_t* outLength,
                                  int32_t* uncompressedLength) {
  const int result = StripedSolidCompressor::compress(out, outLength, uncompressedLength);
  if (result != 0) return result;

  const int n = static_cast<int>(table_.size());
  const int64_t headerSize = kSolidHeaderSize + static_cast<int64_t>(kSolidChunkSize) * n;
  int64_t offset = headerSize;
  for (SolidChunk& chunk : table_) {
    // Stops before the cast could overflow; the test after the loop also catches a last stripe
    // that crosses the limit.
    if (offset > std::numeric_limits<int32_t>::max()) break;
    chunk.compressedOffset = static_cast<int32_t>(offset);
    // Stripes of 100 and 50 bytes after a table ending at H get offsets H and H + 100, and the
    // stream is H + 150 bytes long.
    offset += chunk.compressedSize;
  }
  if (offset > std::numeric_limits<int32_t>::max()) {
    outputs_.clear();
    return -1;
  }
  std::unique_ptr<unsigned char[]> stream(new (std::nothrow) unsigned char[offset]);
  if (!stream) {
    outputs_.clear();
    return -1;
  }
  plat::adviseLargeBlock(stream.get(), static_cast<size_t>(offset));
  unsigned char* p = stream.get();
  std::memcpy(p, kSolidMagic, kSolidMagicSize);
  storeLe32(p + 8, static_cast<uint32_t>(kSolidTypeZlib));
  storeLe32(p + 12, kSolidVersion);
  storeLe32(p + 16, static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    const SolidChunk& chunk = table_[static_cast<size_t>(i)];
    storeSolidChunk(p + kSolidHeaderSize + kSolidChunkSize * i, chunk);
    std::memcpy(p + chunk.compressedOffset, outputs_[static_cast<size_t>(i)].get(),
                static_cast<size_t>(chunk.compressedSize));
    // Freeing each block once it is copied lets memory use fall while the stream fills.
    outputs_[static_cast<size_t>(i)].reset();
  }
  if (uncompressedLength) *uncompressedLength = used_;
  if (outLength) *outLength = static_cast<int32_t>(offset);
  if (out) *out = std::move(stream);
  return 0;
}

int ZlibSolidCompressor::compressStripe(unsigned char* dst, int32_t* dstLength,
                                        const unsigned char* src, int32_t srcLength) {
  // zlib takes the capacity and returns the length through one uLongf, which may be wider than
  // int32_t.
  uLongf length = static_cast<uLongf>(*dstLength);
  const int error = compress2(dst, &length, src, static_cast<uLong>(srcLength), level_);
  if (error != Z_OK) return error;
  *dstLength = static_cast<int32_t>(length);
  return 0;
}

// Fuzzer of the stripe-stream reader: any bytes give either the blob the stream's table describes
// or one of the reader's codes, never a crash, a leak or a read outside the input. The blob is
// checked against a reading of the format of the fuzzer's own: the table must tile the output from
// 0, every stripe lie after the table and within the data without sharing a byte with another,
// and inflate to exactly its size by the rule the reader inflates by: libdeflate's one-shot zlib
// decompression (header and Adler-32 checked), which takes some streams that zlib's inflate
// refuses, such as a distance code of one codeword read from either bit (a seed holds one). A
// stream that reading finds whole must be accepted and give that blob; one it finds broken must
// be refused. Streams with an empty stripe, which the reader's own overlap rule decides, need only
// give the described blob when accepted. With the factory's header checks (magic, type, version,
// stripe count) the reader answers the same as without them. Tables announcing a blob larger than
// the fuzzer allocates are passed over.
#include <libdeflate.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AnnouncedBlob.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/ZlibSolidDecompressor.h"

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

enum class Verdict { kWhole, kBroken, kUndecided };

// Inflates the bytes as one zlib stream into room of exactly size bytes, as the reader does; true
// when the stream ends with exactly size bytes made (bytes after its end are not looked at).
bool inflatesTo(const unsigned char* bytes, size_t count, int64_t size,
                std::vector<unsigned char>& made) {
  static libdeflate_decompressor* const inflater = libdeflate_alloc_decompressor();
  check(inflater != nullptr);
  made.resize(static_cast<size_t>(size) + 1);  // never empty: its data is a pointer
  size_t got = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(inflater, bytes, count, made.data(),
                                                              static_cast<size_t>(size), &got);
  return result == LIBDEFLATE_SUCCESS && got == static_cast<size_t>(size);
}

// What the table describes. With out (the reader accepted), the table must tile the output and
// every stripe must inflate to its place in it.
Verdict judge(const unsigned char* data, size_t size, const unsigned char* out, int64_t outLength) {
  if (size < static_cast<size_t>(kSolidHeaderSize)) return Verdict::kBroken;
  const int32_t n = static_cast<int32_t>(loadLe32(data + 16));
  if (loadLe32(data + 12) != kSolidVersion || n < kSolidMinStripes || n > kSolidMaxStripes)
    return Verdict::kBroken;
  const int64_t tableEnd = kSolidHeaderSize + static_cast<int64_t>(kSolidChunkSize) * n;
  if (static_cast<int64_t>(size) < tableEnd) return Verdict::kBroken;
  std::vector<SolidChunk> table;
  bool empty = false;  // a stripe of no bytes, in the stream or in the output
  for (int32_t i = 0; i < n; ++i) {
    const SolidChunk c = loadSolidChunk(data + kSolidHeaderSize + kSolidChunkSize * i);
    if (c.uncompressedSize < 0 || c.compressedSize < 0 || c.uncompressedOffset < 0 ||
        c.compressedOffset < tableEnd)
      return Verdict::kBroken;
    if (c.compressedSize == 0 && c.uncompressedSize > 0) return Verdict::kBroken;
    if (c.uncompressedSize == 0 || c.compressedSize == 0) empty = true;
    table.push_back(c);
  }
  // The output: stripes side by side from 0, in the order of their offsets.
  std::vector<SolidChunk> byOutput = table;
  std::sort(byOutput.begin(), byOutput.end(), [](const SolidChunk& a, const SolidChunk& b) {
    return a.uncompressedOffset < b.uncompressedOffset;
  });
  int64_t next = 0;
  bool tiled = true;
  for (const SolidChunk& c : byOutput) {
    tiled = tiled && c.uncompressedOffset == next;
    next += c.uncompressedSize;
  }
  if (out) check(tiled && outLength == next);
  if (!tiled) return empty ? Verdict::kUndecided : Verdict::kBroken;
  if (next > INT32_MAX) return Verdict::kBroken;
  // The stream: every stripe within the data; two stripes of some bytes share none.
  std::vector<SolidChunk> byStream = table;
  std::sort(byStream.begin(), byStream.end(), [](const SolidChunk& a, const SolidChunk& b) {
    return a.compressedOffset < b.compressedOffset;
  });
  bool apart = true;
  for (size_t i = 0; i < byStream.size(); ++i) {
    const SolidChunk& c = byStream[i];
    const int64_t end = static_cast<int64_t>(c.compressedOffset) + c.compressedSize;
    if (end > static_cast<int64_t>(size)) return Verdict::kBroken;
    for (size_t j = i + 1; j < byStream.size() && byStream[j].compressedOffset < end; ++j)
      if (byStream[j].compressedSize > 0) apart = false;
  }
  if (out) check(apart);
  if (!apart) return Verdict::kBroken;
  bool whole = true;
  std::vector<unsigned char> made;
  for (const SolidChunk& c : table) {
    const bool stripe = inflatesTo(data + c.compressedOffset, static_cast<size_t>(c.compressedSize),
                                   c.uncompressedSize, made);
    if (stripe && out) {
      check(std::memcmp(out + c.uncompressedOffset, made.data(),
                        static_cast<size_t>(c.uncompressedSize)) == 0);
    }
    whole = stripe && whole;
  }
  if (out && !empty) check(whole);
  if (!whole) return empty ? Verdict::kUndecided : Verdict::kBroken;
  return empty ? Verdict::kUndecided : Verdict::kWhole;
}

bool isReaderCode(int code) {
  return code == kSolidShortData || code == kSolidBadHeader || code == kSolidOffsetInHeader ||
         code == kSolidNegativeOffset || code == kSolidOverlap || code == kSolidSizeMismatch ||
         code == kSolidNoMemory || code == kSolidSeekFailed || code == kSolidReadFailed ||
         code == kSolidInflateFailed;
}

// The factory's part of the header: the magic with its NUL, the type, the version and the count.
bool factoryAccepts(const unsigned char* data, size_t size) {
  if (size < static_cast<size_t>(kSolidHeaderSize)) return false;
  const int32_t n = static_cast<int32_t>(loadLe32(data + 16));
  return std::memcmp(data, "SolidHD", 8) == 0 &&
         static_cast<int32_t>(loadLe32(data + 8)) == kSolidTypeZlib &&
         loadLe32(data + 12) == kSolidVersion && n >= kSolidMinStripes && n <= kSolidMaxStripes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX || blobTooLargeToFuzz(data, size)) return 0;
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = -1;
  ZlibSolidDecompressor reader;
  const int code = reader.decompress(data, static_cast<int32_t>(size), &out, &outLength);
  if (code == 0) {
    check(judge(data, size, out.get(), outLength) != Verdict::kBroken);
  } else {
    check(isReaderCode(code) && !out && outLength == -1);
    check(judge(data, size, nullptr, 0) != Verdict::kWhole);
  }

  if (size >= static_cast<size_t>(kSolidHeaderSize)) {
    SolidDecompressorPtr checked(createSolidDecompressor(data));
    check((checked != nullptr) == factoryAccepts(data, size));
    if (checked) {
      std::unique_ptr<unsigned char[]> again;
      int32_t againLength = -1;
      check(checked->decompress(data, static_cast<int32_t>(size), &again, &againLength) == code);
      if (code == 0)
        check(againLength == outLength &&
              std::memcmp(again.get(), out.get(), static_cast<size_t>(outLength)) == 0);
    }
  }
  return 0;
}

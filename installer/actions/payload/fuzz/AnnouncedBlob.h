// Shared by the payload fuzzers: the size of the blob a stripe stream's table announces, so that a
// fuzzer can pass over streams that would make the reader allocate more than a fuzzer's memory
// allows (the reader allocates the whole blob before it looks at the stripes' data).
#pragma once

#include <cstddef>
#include <cstdint>

#include "actions/payload/SolidChunk.h"

// Bytes of blob the fuzzers let the reader allocate.
constexpr int64_t kLargestFuzzedBlob = 16 << 20;

// The end of the table's furthest stripe in the output; -1 when the bytes hold no whole table.
inline int64_t announcedBlobSize(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(kSolidHeaderSize)) return -1;
  const int32_t n = static_cast<int32_t>(loadLe32(data + 16));
  if (n < kSolidMinStripes || n > kSolidMaxStripes ||
      size < static_cast<size_t>(kSolidHeaderSize + kSolidChunkSize * n))
    return -1;
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) {
    const SolidChunk c = loadSolidChunk(data + kSolidHeaderSize + kSolidChunkSize * i);
    const int64_t end = static_cast<int64_t>(c.uncompressedOffset) + c.uncompressedSize;
    if (end > total) total = end;
  }
  return total;
}

// True for a stream whose blob the reader would allocate although it is larger than the fuzzers
// allow (a blob of 2 GiB or more is refused before any allocation, and is fuzzed).
inline bool blobTooLargeToFuzz(const uint8_t* data, size_t size) {
  const int64_t total = announcedBlobSize(data, size);
  return total > kLargestFuzzedBlob && total <= INT32_MAX;
}

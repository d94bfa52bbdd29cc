// Fuzzer of the stripe-stream reader: any bytes must give either the blob its table describes or
// one of the reader's codes, never a crash, a leak or a read outside the input. The reader is run
// without the factory's header checks too, so that every table check is reached.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "actions/payload/ZlibSolidDecompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  std::unique_ptr<unsigned char[]> out;
  int32_t outLength = 0;
  ZlibSolidDecompressor reader;
  if (reader.decompress(data, static_cast<int32_t>(size), &out, &outLength) == 0 && outLength > 0) {
    volatile unsigned char sink = out[static_cast<size_t>(outLength) - 1];
    (void)sink;
  }
  if (size >= static_cast<size_t>(kSolidHeaderSize)) {
    SolidDecompressorPtr checked(createSolidDecompressor(data));
    if (checked) checked->decompress(data, static_cast<int32_t>(size), &out, &outLength);
  }
  return 0;
}

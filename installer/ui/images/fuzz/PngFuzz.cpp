// Fuzzer of the PNG decoder: any bytes must give either an image of the stated size or an
// error code, never a crash, a leak or a read outside the input.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzImage.h"
#include "ui/images/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  wxImageBuffer buffer;
  const TUtils::ErrorChain chain = ImageLoader::LoadPNGArray(data, static_cast<int>(size), &buffer);
  if (chain.isEmpty()) touchPixels(buffer.toImage());
  return 0;
}

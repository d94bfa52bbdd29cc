// Fuzzer of the picture blob decoding as the pages use it: the kind test, the raw format and the
// hand-over of the decoded buffer to a wxImage.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzImage.h"
#include "ui/images/DecodeImageBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  touchPixels(decodeImageBlob(size > 0 ? data : nullptr, static_cast<int>(size)));
  return 0;
}

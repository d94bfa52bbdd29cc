// Fuzzer of the JPEG decoder: any bytes give either an opaque image (an alpha channel, where four
// components make one, all 255) of the size the file's first frame header states, or one of the
// decoder's error codes (3 or 5), never a crash, a leak or a read outside the input.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "FuzzImage.h"
#include "ui/images/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  wxImageBuffer buffer;
  const TUtils::ErrorChain chain = ImageLoader::LoadJPGArray(data, static_cast<int>(size), &buffer);
  if (!chain.isEmpty()) {
    const int code = chain.newest()->code;
    fuzzCheck(code == 3 || code == 5 || (code == 4 && size == 0));
    return 0;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  fuzzCheck(jpegStated(data, size, &width, &height));
  const wxImage image = buffer.toImage();
  checkDecoded(image, width, height);
  if (image.HasAlpha()) {
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) fuzzCheck(image.GetAlpha()[i] == 0xFF);
  }
  return 0;
}

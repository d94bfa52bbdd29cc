/*
 * Repacks raw texture bytes into integers, after checking that the sizes fit the data.
 */
#include "pim/PackPixels.h"

namespace pim {

std::vector<int32_t> packPixels(const uint8_t* data, size_t size, size_t bitsPerPixel, size_t width,
                                size_t height) {
  std::vector<int32_t> out;
  const size_t p = bitsPerPixel / 8;
  if (width == 0 || height == 0 || p < 3 || !data) return out;
  // Division avoids an overflowing product. With 16 bytes, 24 bits and 2 by 2 pixels, 16 / 2 / 3 =
  // 2 is enough; the stride of 8 then skips two padding bytes per row.
  if (size / height / p < width) return out;
  const size_t stride = size / height;
  out.reserve(width * height);
  const bool withAlpha = bitsPerPixel == 32;
  for (size_t i = 0; i < height; ++i) {
    const uint8_t* row = data + i * stride;
    for (size_t j = 0; j < width; ++j) {
      const uint8_t* pixel = row + j * p;
      const uint32_t alpha = withAlpha ? pixel[3] : 255u;
      // Bytes 1, 2, 3 with alpha 255 give 0xFF030201.
      out.push_back(int32_t(uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 |
                            uint32_t(pixel[2]) << 16 | alpha << 24));
    }
  }
  return out;
}

}  // namespace pim

// The pixels of a texture as the renderer's bitmap buffer takes them: one 32-bit integer per pixel,
// byte 0 + byte 1 × 2^8 + byte 2 × 2^16 + alpha × 2^24, where alpha is byte 3 at 32 bits per pixel
// and 255 (opaque) at any other depth. Pixels are taken row by row; rows are size / height bytes
// apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pim {

// No pixels when the width or height is 0, a pixel has fewer than three bytes, or the data is
// shorter than height rows of width pixels (nothing is read past its end).
std::vector<int32_t> packPixels(const uint8_t* data, size_t size, size_t bitsPerPixel, size_t width,
                                size_t height);

}  // namespace pim
